// Preloaded into a test program (LD_PRELOAD) where no small file system can
// be mounted: while a directory is set as full, writes to regular files
// below it take only the bytes still free and then fail with ENOSPC, as on
// a full disk. The test sets and clears it through
// kelvane_set_full_directory, found with dlsym.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::string g_full;  // empty: no directory is full
size_t g_free = 0;   // bytes that still fit

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool IsFull(int fd)
{
    if (g_full.empty())
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return std::strncmp(target, g_full.c_str(), g_full.size()) == 0 &&
           (target[g_full.size()] == '/' || target[g_full.size()] == '\0');
}

// How much of a write of `size` bytes to `fd` fits: all of it when the file
// is not below the full directory.
size_t Fits(int fd, size_t size)
{
    if (!IsFull(fd))
        return size;
    const size_t fits = size < g_free ? size : g_free;
    g_free -= fits;
    return fits;
}

}  // namespace

extern "C" {

// `dir` (a canonical path) is full but for `freeBytes`; a null `dir` ends it.
__attribute__((visibility("default"))) void kelvane_set_full_directory(const char* dir, size_t freeBytes)
{
    g_full = dir ? dir : "";
    g_free = freeBytes;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const size_t fits = size > 0 ? Fits(fd, size) : 0;
    if (size > 0 && fits == 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, size > 0 ? fits : 0);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    const size_t fits = size > 0 ? Fits(fd, size) : 0;
    if (size > 0 && fits == 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, size > 0 ? fits : 0, offset);
}

__attribute__((visibility("default"))) ssize_t writev(int fd, const struct iovec* vector, int count)
{
    static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (count > 0 && IsFull(fd) && g_free == 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, vector, count);
}

}  // extern "C"
