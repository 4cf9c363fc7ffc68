// A directory that refuses every write, also to root. Permission bits do not
// bind root (as CI runs the tests), so there a small tmpfs is mounted over the
// directory and, once the test has put its files in, remounted read-only;
// otherwise the permission bits are taken away.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

class WriteProtect {
public:
    // Made before the test writes into `dir`, which it creates.
    explicit WriteProtect(const QString& dir) : dir_(dir)
    {
        QDir().mkpath(dir_);
        if (::geteuid() != 0)
            return;
        if (::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs", 0, "size=1m,mode=0755") == 0)
            mounted_ = true;
        else
            reason_ = QStringLiteral("running as root and cannot mount a file system to make read-only (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~WriteProtect()
    {
        Release();
        if (mounted_)
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
    }
    WriteProtect(const WriteProtect&) = delete;
    WriteProtect& operator=(const WriteProtect&) = delete;

    // Why the directory cannot be protected; empty when it can.
    QString Reason() const { return reason_; }

    // From now on nothing in the directory can be written, created or removed.
    bool Protect()
    {
        protected_ = mounted_ ? ::mount(nullptr, QFile::encodeName(dir_).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                                        nullptr) == 0
                              : QFile::setPermissions(dir_, QFile::ReadOwner | QFile::ExeOwner);
        return protected_;
    }
    void Release()
    {
        if (!protected_)
            return;
        if (mounted_)
            ::mount(nullptr, QFile::encodeName(dir_).constData(), nullptr, MS_REMOUNT, nullptr);
        else
            QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        protected_ = false;
    }

private:
    QString dir_;
    QString reason_;
    bool mounted_ = false;
    bool protected_ = false;
};
