// Whole files: the reading that refuses endless and huge inputs before it
// reads, the atomic writing on a full disk, the writing into pipes and
// devices that must stay what they are, the refusal to write over a file
// that is kept, and file names that are not UTF-8.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/textfile.h"
#include "support/fulldisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// The files of a directory, but for the filler that makes a tmpfs full.
QStringList Files(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    names.sort();
    return names;
}

// The file type of `path` (links followed): S_IFIFO, S_IFCHR, S_IFREG, ...,
// or 0 when there is none.
mode_t TypeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// A copy of a character device of the system, made in a test folder. Only
// root may; the reason when it cannot be made.
QString MakeDeviceCopy(const QString& path, unsigned major, unsigned minor)
{
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(major, minor)) != 0)
        return QStringLiteral("cannot make a device node here (%1)").arg(qt_error_string(errno));
    return {};
}

// The reader of a named pipe. Present: open before the writer comes, read
// once the writer is done (what the test writes fits into a pipe). Later: a
// thread opens it a moment after the writing began, waiting for the writer,
// and reads until the writer closes it. Leaving: a thread opens it and
// closes it again at once. A writer that never came is stood in for at the
// end, so that the thread always ends.
class PipeReader {
public:
    enum Kind { Present, Later, Leaving };
    PipeReader(const QString& path, Kind kind) : path_(QFile::encodeName(path))
    {
        if (kind == Present) {
            fd_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            return;
        }
        thread_ = std::thread([this, kind] {
            if (kind == Later)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
            if (kind == Later && fd >= 0)
                ReadAll(fd);
            if (fd >= 0)
                ::close(fd);
            done_ = true;
        });
    }
    ~PipeReader()
    {
        Finish();
        if (fd_ >= 0)
            ::close(fd_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    QByteArray Finish()
    {
        if (fd_ >= 0)
            ReadAll(fd_);
        if (thread_.joinable()) {
            if (!done_) {
                // Through the pipe kept open, as its name may be another file by now.
                const QByteArray kept = "/proc/self/fd/" + QByteArray::number(pipe_);
                const int fd = ::open(kept.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            thread_.join();
        }
        if (pipe_ >= 0)
            ::close(pipe_);
        pipe_ = -1;
        return bytes_;
    }

private:
    void ReadAll(int fd)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                bytes_.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
    }

    QByteArray path_;
    int pipe_ = ::open(path_.constData(), O_PATH | O_CLOEXEC);
    int fd_ = -1;
    QByteArray bytes_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void readingRefusesBeforeReading_data();
    void readingRefusesBeforeReading();
    void readingTakesAFileOfTheLimit();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void failedStepBeforeReplacingKeepsTheOldFile();
    void targetThatIsNoRegularFileGetsTheBytes_data();
    void targetThatIsNoRegularFileGetsTheBytes();
    void symbolicLinksStay_data();
    void symbolicLinksStay();
    void sameFileIsRefused_data();
    void sameFileIsRefused();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
};

void TestFiles::readingRefusesBeforeReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // after the quoted path
    QTest::newRow("directory") << "directory"
                               << ": it is a directory, not a regular file";
    QTest::newRow("named pipe without a writer") << "fifo"
                                                 << ": it is a named pipe, not a regular file";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << ": it is a character device, not a regular file";
    QTest::newRow("/dev/urandom") << "/dev/urandom"
                                  << ": it is a character device, not a regular file";
    QTest::newRow("one byte over the limit")
        << "large"
        << ": it is larger than 16 MB (16777216 bytes), the most this program reads";
    QTest::newRow("missing") << "missing"
                             << ". No such file or directory";
}

// Each would read for ever, block for ever or take far more memory than a
// list or course can need.
void TestFiles::readingRefusesBeforeReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = kind.startsWith(u'/') ? kind : dir.filePath(kind);
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(plat::kMaxReadBytes + 1));
    }
    try {
        plat::LoadTextFile(path);
        QFAIL("the file was read");
    } catch (const plat::FileError& error) {
        QCOMPARE(error.text().section(u'"', 2), message);
        QVERIFY2(error.text().contains(Quoted(path)), qPrintable(error.text()));
    }
}

void TestFiles::readingTakesAFileOfTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("limit.crs");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(plat::kMaxReadBytes));
    }
    QCOMPARE(plat::ReadFileBytes(path).size(), plat::kMaxReadBytes);
    QVERIFY_THROWS_EXCEPTION(plat::FileError, plat::ReadFileBytes(path, plat::kMaxReadBytes - 1));
    try {
        plat::ReadFileBytes(QString());
        QFAIL("an empty name was read");
    } catch (const plat::FileError& error) {
        QCOMPARE(error.text(), QStringLiteral("Cannot open file \"\": no file name was given"));
    }
}

void TestFiles::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<bool>("oldFile");
    // Sizes below and above the 16 KB that a buffered QFileDevice collects.
    QTest::newRow("a small list, no byte fits") << qint64(0) << 300 << true;
    QTest::newRow("a list larger than the room left") << qint64(4096) << 12000 << true;
    QTest::newRow("a large file, no byte fits") << qint64(0) << 256 * 1024 << true;
    QTest::newRow("a new file, no byte fits") << qint64(0) << 300 << false;
}

// Buffered, Qt 6.4 took the write, failed at the flush and still renamed an
// empty file over the old one.
void TestFiles::fullDiskKeepsTheOldFile()
{
    QFETCH(qint64, freeBytes);
    QFETCH(int, newSize);
    QFETCH(bool, oldFile);
    QTemporaryDir dir;
    testing::FullDisk disk(dir.path());
    if (!disk.SkipReason().isEmpty())
        QSKIP(qPrintable(disk.SkipReason()));
    const QString path = dir.filePath("Setup.dat");
    const QByteArray old = "[SetupFile. DO NOT EDIT]\r\nOlympic\r\n/srv/race/olympic.crs\r\n";
    if (oldFile)
        plat::WriteFileAtomically(path, old);
    const QByteArray bigger(newSize, 'x');

    QVERIFY(disk.Fill(freeBytes));
    try {
        plat::WriteFileAtomically(path, bigger);
        QFAIL(qPrintable(QStringLiteral("a write on %1 was reported as done").arg(disk.How())));
    } catch (const plat::FileError& error) {
        QCOMPARE(error.text(),
                 QStringLiteral("Cannot write file %1. %2").arg(Quoted(path), testing::FullDisk::FullDiskReason()));
    }
    disk.Release();
    QCOMPARE(Bytes(path), oldFile ? old : QByteArray("<missing>"));
    QCOMPARE(Files(dir.path()), oldFile ? QStringList{"Setup.dat"} : QStringList{});

    // With room again the same write is whole.
    plat::WriteFileAtomically(path, bigger);
    QCOMPARE(Bytes(path), bigger);
}

void TestFiles::failedStepBeforeReplacingKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Setup.dat.bak");
    plat::WriteFileAtomically(path, "older\n");
    bool ran = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, plat::WriteFileAtomically(path, "newer\n", [&] {
                                 // The new content is complete on the disk by now.
                                 ran = true;
                                 throw std::runtime_error("cannot move the older backups");
                             }));
    QVERIFY(ran);
    QCOMPARE(Bytes(path), QByteArray("older\n"));
    QCOMPARE(Files(dir.path()), QStringList{"Setup.dat.bak"});
}

void TestFiles::targetThatIsNoRegularFileGetsTheBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("waitForReader");
    QTest::addColumn<QString>("message");  // after the quoted path; "" when written
    QTest::newRow("named pipe with a reader") << "fifo" << false << "";
    QTest::newRow("named pipe, its reader comes later") << "late reader" << true << "";
    QTest::newRow("named pipe that nobody reads") << "no reader" << false << ": it is a named pipe that nobody reads";
    QTest::newRow("named pipe whose reader leaves") << "reader leaves" << true << ". Broken pipe";
    QTest::newRow("copy of /dev/null") << "null" << false << "";
    QTest::newRow("link to a copy of /dev/null") << "link to null" << false << "";
    QTest::newRow("copy of /dev/full") << "full" << false << ". No space left on device";
    QTest::newRow("socket") << "socket" << false << ": it is a socket, not a file";
}

// Each was replaced by an ordinary file before: a pipe's reader got nothing
// and, as root, a device node became a file.
void TestFiles::targetThatIsNoRegularFileGetsTheBytes()
{
    QFETCH(QString, kind);
    QFETCH(bool, waitForReader);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target"));
    const QByteArray name = QFile::encodeName(path);
    mode_t type = S_IFIFO;
    if (kind == QLatin1String("null") || kind == QLatin1String("link to null") || kind == QLatin1String("full")) {
        type = S_IFCHR;
        const QString node = kind == QLatin1String("link to null") ? dir.filePath(QStringLiteral("null")) : path;
        const QString reason = MakeDeviceCopy(node, 1, kind == QLatin1String("full") ? 7 : 3);
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (node != path)
            QVERIFY(QFile::link(node, path));
    } else if (kind == QLatin1String("socket")) {
        type = S_IFSOCK;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(name.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    } else {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    }
    // More than a pipe holds, so that a reader that leaves is seen.
    const QByteArray bytes = QByteArray("Name of Buoy\tLattitude\tLongtitude\n")
                                 .repeated(kind == QLatin1String("reader leaves") ? 100000 : 3);
    std::optional<PipeReader> reader;
    if (kind == QLatin1String("fifo"))
        reader.emplace(path, PipeReader::Present);
    else if (kind == QLatin1String("late reader"))
        reader.emplace(path, PipeReader::Later);
    else if (kind == QLatin1String("reader leaves"))
        reader.emplace(path, PipeReader::Leaving);

    const auto write = [&] {
        plat::WriteFileAtomically(path, bytes, {},
                                  waitForReader ? plat::PipeReader::WaitFor : plat::PipeReader::Required);
    };
    if (message.isEmpty()) {
        write();
    } else {
        try {
            write();
            QFAIL("the write was reported as done");
        } catch (const plat::FileError& error) {
            QCOMPARE(error.text(), QStringLiteral("Cannot write file %1%2").arg(Quoted(path), message));
        }
    }
    if (reader && kind != QLatin1String("reader leaves"))
        QCOMPARE(reader->Finish(), bytes);
    QCOMPARE(TypeOf(path), type);
    // and no temporary file beside it
    const QStringList nodes =
        kind == QLatin1String("link to null") ? QStringList{"null", "target"} : QStringList{"target"};
    QCOMPARE(Files(dir.path()), nodes);
}

void TestFiles::symbolicLinksStay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // after the quoted path; "" when written
    QTest::newRow("link to a regular file") << "regular"
                                            << "";
    QTest::newRow("link to a missing file") << "dangling"
                                            << "";
    QTest::newRow("link loop") << "loop"
                               << ". Too many levels of symbolic links";
}

// The link stays a link; what it leads to is replaced, atomically. A loop
// was replaced by an ordinary file.
void TestFiles::symbolicLinksStay()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("Setup.dat"));
    const QString target = dir.filePath(QStringLiteral("lists/Setup.dat"));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("lists"))));
    if (kind == QLatin1String("regular"))
        plat::WriteFileAtomically(target, "old\n");
    if (kind == QLatin1String("loop")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("other")), link));
        QVERIFY(QFile::link(link, dir.filePath(QStringLiteral("other"))));
    } else {
        QVERIFY(QFile::link(target, link));
    }
    try {
        plat::WriteFileAtomically(link, "new\n");
        QVERIFY2(message.isEmpty(), "the write was reported as done");
        QCOMPARE(Bytes(target), QByteArray("new\n"));
        QCOMPARE(Files(dir.filePath(QStringLiteral("lists"))), QStringList{"Setup.dat"});
    } catch (const plat::FileError& error) {
        QCOMPARE(error.text(), QStringLiteral("Cannot create file %1%2").arg(Quoted(link), message));
    }
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestFiles::sameFileIsRefused_data()
{
    QTest::addColumn<QString>("output");  // a name in the folder, beside "course.crs"
    QTest::addColumn<bool>("refused");
    QTest::newRow("the file itself") << "course.crs" << true;
    QTest::newRow("its name with a dot folder") << "./sub/../course.crs" << true;
    QTest::newRow("a hard link") << "hard.crs" << true;
    QTest::newRow("a symbolic link") << "soft.crs" << true;
    QTest::newRow("a copy") << "copy.crs" << false;
    QTest::newRow("a file that does not exist") << "new.crs" << false;
}

void TestFiles::sameFileIsRefused()
{
    QFETCH(QString, output);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString course = dir.filePath(QStringLiteral("course.crs"));
    plat::WriteFileAtomically(course, "Course\n");
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("sub"))));
    QCOMPARE(::link(QFile::encodeName(course).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard.crs"))).constData()),
             0);
    QVERIFY(QFile::link(course, dir.filePath(QStringLiteral("soft.crs"))));
    QVERIFY(QFile::copy(course, dir.filePath(QStringLiteral("copy.crs"))));
    const QString path = dir.filePath(output);
    try {
        plat::RefuseSameFile(path, course, QStringLiteral("the course file"));
        QVERIFY2(!refused, "not refused");
    } catch (const plat::FileError& error) {
        QVERIFY2(refused, qPrintable(error.text()));
        QCOMPARE(error.text(), QStringLiteral("Cannot write file %1: it is the same file as the course file %2")
                                   .arg(Quoted(QFileInfo(path).absoluteFilePath()), Quoted(course)));
    }
}

void TestFiles::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");  // "" for a faithful name
    QTest::newRow("Latin-1 bytes") << QByteArray("/srv/caf\xe9\xff.out") << "/srv/caf\\xE9\\xFF.out";
    QTest::newRow("valid and invalid together")
        << QByteArray("/srv/caf\xc3\xa9\xff") << QString::fromUtf8("/srv/caf\xc3\xa9\\xFF");
    QTest::newRow("overlong slash") << QByteArray(
                                           "/srv/a\xc0\xaf"
                                           "b")
                                    << "/srv/a\\xC0\\xAFb";
    QTest::newRow("surrogate") << QByteArray("/srv/\xed\xa0\x80.crs") << "/srv/\\xED\\xA0\\x80.crs";
    QTest::newRow("cut off at the end") << QByteArray("/srv/caf\xc3") << "/srv/caf\\xC3";
    QTest::newRow("relative") << QByteArray("caf\xe9") << QDir::currentPath() + "/caf\\xE9";
    QTest::newRow("UTF-8") << QByteArray("/srv/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\xa4.crs") << "";
    QTest::newRow("ASCII") << QByteArray("/srv/course.crs") << "";
}

// Such a name became another one (U+FFFD), so the file written was another
// and a course of that name could not be read.
void TestFiles::namesThatAreNotUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QCOMPARE(plat::IsFaithfulFileName(name), shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(plat::UnfaithfulNameText(name, QStringLiteral("create")),
                 QStringLiteral("Cannot create file \"%1\": the name is not valid UTF-8").arg(shown));
}

int main(int argc, char** argv)
{
    testing::PreloadShimIfNeeded(argv);
    QCoreApplication app(argc, argv);
    TestFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_files.moc"
