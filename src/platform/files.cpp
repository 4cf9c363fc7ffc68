#include "platform/files.h"

#include "platform/descriptor.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QString Reason(int error)
{
    return qt_error_string(error);
}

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
    throw FileError(QStringLiteral("Cannot read file \"%1\": it is larger than %2, the most this program reads")
                        .arg(where, SizeLimitText(maxBytes)));
}

// Holds SIGPIPE back from this thread while it lives, so that a pipe whose
// reader has gone fails the write with EPIPE instead of ending the program;
// a SIGPIPE raised meanwhile is taken away before the signal is let through.
class PipeSignalHold {
public:
    PipeSignalHold()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHold()
    {
        if (!wasPending_) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHold(const PipeSignalHold&) = delete;
    PipeSignalHold& operator=(const PipeSignalHold&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

// A device that gathers what is written into blocks and writes each block to
// `file`, checking every write. After a failure it takes nothing more and
// keeps the reason.
class BlockSink : public QIODevice {
public:
    explicit BlockSink(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }

    // Writes what is gathered; false after a failure.
    bool Flush()
    {
        const bool done = Put(block_.constData(), block_.size());
        block_.clear();
        return done;
    }
    const QString& Reason() const { return reason_; }
    qint64 Written() const { return written_; }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!reason_.isEmpty())
            return -1;
        // A large piece goes out as it is, without a copy.
        if (size >= kBlockBytes) {
            if (!Flush() || !Put(data, size))
                return -1;
            return size;
        }
        block_.append(data, static_cast<qsizetype>(size));
        if (block_.size() >= kBlockBytes && !Flush())
            return -1;
        return size;
    }
    qint64 readData(char*, qint64) override { return -1; }

private:
    bool Put(const char* data, qint64 size)
    {
        qint64 done = 0;
        while (reason_.isEmpty() && done < size) {
            const qint64 n = file_.write(data + done, size - done);
            if (n <= 0)
                reason_ =
                    file_.error() != QFileDevice::NoError ? file_.errorString() : QStringLiteral("Nothing was written");
            else
                done += n;
        }
        written_ += done;
        return reason_.isEmpty();
    }

    static constexpr qsizetype kBlockBytes = 1024 * 1024;
    QFileDevice& file_;
    QByteArray block_;
    QString reason_;
    qint64 written_ = 0;
};

// Writes what `write` writes into the existing file `name` that is not a
// regular file (a named pipe, a terminal, a device) without replacing it.
// Returns false, writing nothing, when the name was made a regular file
// since the look.
bool WriteInPlace(const QByteArray& name, const QString& where, const std::function<void(QIODevice&)>& write,
                  PipeReader pipeReader, const std::function<void()>& beforeReplace)
{
    const auto fail = [&](const QString& reason) -> void {
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(where, reason));
    };
    // Not blocking at the opening: a pipe without a reader fails with ENXIO
    // instead of waiting, and a serial line does not wait for its carrier.
    int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 && errno == ENXIO && ::stat(name.constData(), &info) == 0) {
        if (S_ISSOCK(info.st_mode))
            throw FileError(QStringLiteral("Cannot write file \"%1\": it is a socket, not a file").arg(where));
        if (S_ISFIFO(info.st_mode) && pipeReader == PipeReader::Required)
            throw FileError(
                QStringLiteral("Cannot write file \"%1\": it is a named pipe that nobody reads").arg(where));
        if (S_ISFIFO(info.st_mode))
            fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0)
        fail(Reason(errno));
    const Descriptor file(fd);
    if (::fstat(fd, &info) != 0)
        fail(Reason(errno));
    if (S_ISREG(info.st_mode))
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail(Reason(errno));

    if (beforeReplace)
        beforeReplace();
    const PipeSignalHold hold;
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        fail(out.errorString());
    BlockSink sink(out);
    write(sink);
    if (!sink.Flush())
        fail(sink.Reason());
    // A block device keeps the bytes in the system's cache until synced;
    // pipes, terminals and the like cannot be synced and say so.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        fail(Reason(errno));
    return true;
}

// The length of the valid UTF-8 character at `i`, or 0 when the byte there
// starts none.
qsizetype Utf8Length(const QByteArray& bytes, qsizetype i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    qsizetype length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || i + length > bytes.size())
        return 0;
    // Qt's decoder turns the bad continuations, overlong forms and
    // surrogates into U+FFFD, which does not give the bytes back.
    const QByteArray character = bytes.mid(i, length);
    return QString::fromUtf8(character).toUtf8() == character ? length : 0;
}

}  // namespace

QString NativeAbsolutePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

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

void WriteFileAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeReplace,
                         PipeReader pipeReader)
{
    WriteFileAtomicallyStreamed(
        path, [&](QIODevice& out) { out.write(bytes); }, beforeReplace, pipeReader);
}

void WriteFileAtomicallyStreamed(const QString& path, const std::function<void(QIODevice&)>& write,
                                 const std::function<void()>& beforeReplace, PipeReader pipeReader)
{
    const QString where = NativeAbsolutePath(path);
    const QByteArray name = QFile::encodeName(path);
    // A target that is not a regular file is written, never replaced; a
    // directory is left to QSaveFile, which refuses it. A missing target (or
    // a link to one) is made new.
    struct stat target {};
    if (::stat(name.constData(), &target) != 0) {
        if (errno != ENOENT)
            throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(where, Reason(errno)));
    } else if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        if (WriteInPlace(name, where, write, pipeReader, beforeReplace))
            return;
    }

    // QSaveFile follows a symbolic link: the link stays, its target is replaced.
    QSaveFile file(path);
    // Unbuffered, so that each write reaches the system at once and its
    // failure shows here. Buffered, a write that fails only when the buffer
    // is flushed at commit() (a full disk) is reported as success by Qt 6.4,
    // and the old file is replaced by an empty one. The sink gathers blocks.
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
    // The size the file really has, and the content on the disk: a file
    // system that takes the data and fails later says so at the sync.
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        fail(Reason(errno));
    if (info.st_size != sink.Written())
        fail(QStringLiteral("Only %1 of %2 bytes were written").arg(info.st_size).arg(sink.Written()));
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
    const Descriptor dir(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void RefuseSameFile(const QString& path, const QString& other, const QString& what)
{
    struct stat one {};
    struct stat two {};
    if (::stat(QFile::encodeName(path).constData(), &one) == 0 &&
        ::stat(QFile::encodeName(other).constData(), &two) == 0 && one.st_dev == two.st_dev && one.st_ino == two.st_ino)
        throw FileError(QStringLiteral("Cannot write file \"%1\": it is the same file as %2 \"%3\"")
                            .arg(NativeAbsolutePath(path), what, NativeAbsolutePath(other)));
}

bool IsFaithfulFileName(const QByteArray& localName)
{
    return QFile::encodeName(QFile::decodeName(localName)) == localName;
}

QString UnfaithfulNameText(const QByteArray& localName, const QString& verb)
{
    QString shown;
    for (qsizetype i = 0; i < localName.size();) {
        const qsizetype length = Utf8Length(localName, i);
        if (length > 0) {
            shown += QString::fromUtf8(localName.mid(i, length));
            i += length;
        } else {
            shown +=
                QStringLiteral("\\x") +
                QStringLiteral("%1").arg(static_cast<unsigned char>(localName[i]), 2, 16, QLatin1Char('0')).toUpper();
            ++i;
        }
    }
    if (!shown.startsWith(QLatin1Char('/')))
        shown = QDir::currentPath() + QLatin1Char('/') + shown;
    return QStringLiteral("Cannot %1 file \"%2\": the name is not valid UTF-8")
        .arg(verb, QDir::toNativeSeparators(shown));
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
