#include "platform/files.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QString Reason(int error) { return qt_error_string(error); }

QString SizeLimitText(qint64 maxBytes)
{
    if (maxBytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB (%2 bytes)").arg(maxBytes / (1024 * 1024)).arg(maxBytes);
    return QStringLiteral("%1 bytes").arg(maxBytes);
}

// What a file that is not a regular file is, for the message.
QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

[[noreturn]] void ThrowNotRegular(const QString& where, mode_t mode)
{
    throw FileError(QStringLiteral("Cannot read file \"%1\": it is %2, not a regular file").arg(where, KindOf(mode)));
}

[[noreturn]] void ThrowTooLarge(const QString& where, qint64 maxBytes)
{
    throw FileError(
        QStringLiteral("Cannot read file \"%1\": it is larger than %2, the most this program reads").arg(where, SizeLimitText(maxBytes)));
}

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

}  // namespace

QString NativeAbsolutePath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QByteArray ReadFileBytes(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty())
        throw FileError(QStringLiteral("Cannot open file \"\": no file name was given"));
    const QString where = NativeAbsolutePath(path);
    const QByteArray name = QFile::encodeName(path);

    // Look before opening: opening a named pipe for reading would wait for a
    // writer, and a socket cannot be opened at all.
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        ThrowNotRegular(where, info.st_mode);

    // Not blocking, in case the name was replaced by a pipe since the look.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(where, Reason(errno)));
    if (::fstat(fd.get(), &info) != 0)
        throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(where, Reason(errno)));
    if (!S_ISREG(info.st_mode))
        ThrowNotRegular(where, info.st_mode);
    if (info.st_size > maxBytes)
        ThrowTooLarge(where, maxBytes);

    // Up to one byte more than allowed, so that a file that grew since the
    // look (or a file whose size the system does not report) is caught too.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size, maxBytes) + 1));
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                ThrowTooLarge(where, maxBytes);
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(2 * got + 4096, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(where, Reason(errno)));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        ThrowTooLarge(where, maxBytes);
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeReplace)
{
    const QString where = NativeAbsolutePath(path);
    QSaveFile file(path);
    // Unbuffered, so that each write reaches the system at once and its
    // failure shows here. Buffered, a write that fails only when the buffer
    // is flushed at commit() (a full disk) is reported as success by Qt 6.4,
    // and the old file is replaced by an empty one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(where, file.errorString()));
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(where, reason));
    };

    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            fail(file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("Nothing was written"));
        written += n;
    }
    // The size the file really has, and the content on the disk: a file
    // system that takes the data and fails later says so at the sync.
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        fail(Reason(errno));
    if (info.st_size != bytes.size())
        fail(QStringLiteral("Only %1 of %2 bytes were written").arg(info.st_size).arg(bytes.size()));
    if (::fsync(file.handle()) != 0)
        fail(Reason(errno));

    if (beforeReplace) {
        try {
            beforeReplace();
        } catch (...) {
            file.cancelWriting();
            throw;
        }
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(where, file.errorString()));

    // The rename on the disk too. The new file is in place whatever this
    // says, so a failure here is no failed write.
    const Descriptor dir(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

namespace {

// A device that gathers what is written into blocks and writes each block to
// `file` checked as WriteFileAtomically writes its bytes. After a failure it
// takes nothing more and keeps the reason.
class BlockSink : public QIODevice {
public:
    explicit BlockSink(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly); }

    // Writes what is gathered; false after a failure.
    bool Flush()
    {
        qint64 done = 0;
        while (reason_.isEmpty() && done < block_.size()) {
            const qint64 n = file_.write(block_.constData() + done, block_.size() - done);
            if (n <= 0)
                reason_ = file_.error() != QFileDevice::NoError ? file_.errorString() : QStringLiteral("Nothing was written");
            else
                done += n;
        }
        written_ += done;
        block_.clear();
        return reason_.isEmpty();
    }
    const QString& Reason() const { return reason_; }
    qint64 Written() const { return written_; }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!reason_.isEmpty())
            return -1;
        block_.append(data, static_cast<qsizetype>(size));
        if (block_.size() >= kBlockBytes && !Flush())
            return -1;
        return size;
    }
    qint64 readData(char*, qint64) override { return -1; }

private:
    static constexpr qsizetype kBlockBytes = 1024 * 1024;
    QSaveFile& file_;
    QByteArray block_;
    QString reason_;
    qint64 written_ = 0;
};

}  // namespace

void WriteFileAtomicallyStreamed(const QString& path, const std::function<void(QIODevice&)>& write)
{
    const QString where = NativeAbsolutePath(path);
    QSaveFile file(path);
    // Unbuffered, as above; the sink gathers the blocks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(where, file.errorString()));
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(where, reason));
    };

    BlockSink sink(file);
    try {
        write(sink);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!sink.Flush())
        fail(sink.Reason());
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        fail(Reason(errno));
    if (info.st_size != sink.Written())
        fail(QStringLiteral("Only %1 of %2 bytes were written").arg(info.st_size).arg(sink.Written()));
    if (::fsync(file.handle()) != 0)
        fail(Reason(errno));
    if (!file.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(where, file.errorString()));

    const Descriptor dir(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QRegularExpression temporary(QLatin1Char('^') + QRegularExpression::escape(target.fileName()) +
                                       QStringLiteral("\\.[A-Za-z]{6}$"));
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (temporary.match(entry.fileName()).hasMatch())
            QFile::remove(entry.absoluteFilePath());
    }
}

}  // namespace plat
