// A directory whose file system is full when the test says so.
//
// As root (as CI runs) a small tmpfs is mounted over the directory and filled
// with one file: a real full disk. Where no file system can be mounted, the
// write-failing shim (failwrites.cpp) does it: PreloadShimIfNeeded, called
// first in main(), runs the test program again with the shim preloaded.
// KELVANE_TEST_NO_MOUNT=1 chooses the shim also where mounting works, so
// that both ways are tested. Where neither works, SkipReason() says why.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testing {

namespace fulldisk_detail {

using SetFull = void (*)(const char*, size_t);

inline SetFull Shim()
{
    return reinterpret_cast<SetFull>(dlsym(RTLD_DEFAULT, "kelvane_set_full_directory"));
}

inline bool MountWanted()
{
    return geteuid() == 0 && qEnvironmentVariable("KELVANE_TEST_NO_MOUNT") != QLatin1String("1");
}

// Whether a tmpfs can be mounted here (a container may forbid it even to root).
inline bool CanMount()
{
    if (!MountWanted())
        return false;
    char dir[] = "/tmp/kelvane-mount-XXXXXX";
    if (!mkdtemp(dir))
        return false;
    const bool mounted = ::mount("tmpfs", dir, "tmpfs", 0, "size=64k") == 0;
    if (mounted)
        ::umount2(dir, MNT_DETACH);
    ::rmdir(dir);
    return mounted;
}

}  // namespace fulldisk_detail

// Call first in main(). When no file system can be mounted and the shim is
// not loaded yet, runs this program again with it (the shim's path is
// KELVANE_FAILWRITES_SHIM, set by the test build); returns when it cannot.
inline void PreloadShimIfNeeded(char** argv)
{
#ifdef KELVANE_FAILWRITES_SHIM
    if (fulldisk_detail::Shim() || fulldisk_detail::CanMount() || access(KELVANE_FAILWRITES_SHIM, R_OK) != 0)
        return;
    std::string preload = KELVANE_FAILWRITES_SHIM;
    if (const char* earlier = std::getenv("LD_PRELOAD"); earlier && *earlier)
        preload += std::string(":") + earlier;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    // The sanitizers want their runtime first; the shim comes before it.
    std::string asan = "verify_asan_link_order=0";
    if (const char* earlier = std::getenv("ASAN_OPTIONS"); earlier && *earlier)
        asan = std::string(earlier) + ":" + asan;
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    execv("/proc/self/exe", argv);
#else
    (void)argv;
#endif
}

class FullDisk {
public:
    // To be made before any file is written into `dir`: a mounted file
    // system hides what was there.
    explicit FullDisk(const QString& dir) : dir_(QFileInfo(dir).canonicalFilePath())
    {
        if (fulldisk_detail::MountWanted()) {
            if (::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs", 0, "size=1m,mode=0755") == 0) {
                mounted_ = true;
                return;
            }
            reason_ = QStringLiteral("cannot mount a small file system (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (fulldisk_detail::Shim()) {
            reason_.clear();
            return;
        }
        if (reason_.isEmpty())
            reason_ = QStringLiteral("not root, so no small file system can be mounted");
        reason_ += QStringLiteral(", and the write-failing shim is not loaded: no full disk to test on");
    }
    ~FullDisk()
    {
        Release();
        if (mounted_) {
            // The program's current directory may lie inside.
            if (QDir::currentPath().startsWith(dir_))
                QDir::setCurrent(QStringLiteral("/"));
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Empty when the disk can be made full; otherwise one line saying why not.
    QString SkipReason() const { return reason_; }
    // How the full disk is made, for the test's log.
    QString How() const { return mounted_ ? QStringLiteral("a full tmpfs") : QStringLiteral("the write-failing shim"); }

    // From now on the disk holds only `freeBytes` more bytes (on a tmpfs,
    // rounded to its pages).
    bool Fill(qint64 freeBytes = 0)
    {
        if (!mounted_) {
            fulldisk_detail::Shim()(QFile::encodeName(dir_).constData(), static_cast<size_t>(freeBytes));
            return true;
        }
        const QByteArray filler = QFile::encodeName(dir_ + QStringLiteral("/.filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const QByteArray zeros(1 << 16, '\0');
        qint64 size = 0;
        for (qsizetype chunk = zeros.size(); chunk > 0;) {
            const ssize_t n = ::write(fd, zeros.constData(), static_cast<size_t>(chunk));
            if (n > 0)
                size += n;
            else if (errno == ENOSPC)
                chunk /= 2;
            else
                break;
        }
        const bool full = errno == ENOSPC && ::ftruncate(fd, std::max<qint64>(0, size - freeBytes)) == 0;
        ::close(fd);
        filled_ = true;
        return full;
    }

    // The disk has room again.
    void Release()
    {
        if (!mounted_ && fulldisk_detail::Shim())
            fulldisk_detail::Shim()(nullptr, 0);
        if (filled_)
            QFile::remove(dir_ + QStringLiteral("/.filler"));
        filled_ = false;
    }

    static QString FullDiskReason() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

private:
    QString dir_;
    QString reason_;
    bool mounted_ = false;
    bool filled_ = false;
};

}  // namespace testing
