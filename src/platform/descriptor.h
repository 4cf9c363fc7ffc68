// A file descriptor closed when it goes out of scope, for the few places
// that work on descriptors directly (the file writer, the module check).
#pragma once

#include <unistd.h>

namespace plat {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace plat
