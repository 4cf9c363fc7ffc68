// Whole files: the reading that refuses endless and huge inputs before it
// reads, and the atomic writing on a full disk.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/textfile.h"
#include "support/fulldisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>
#include <sys/stat.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString Quoted(const QString& path) { return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"'); }

// The files of a directory, but for the filler that makes a tmpfs full.
QStringList Files(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    names.sort();
    return names;
}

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
};

void TestFiles::readingRefusesBeforeReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // after the quoted path
    QTest::newRow("directory") << "directory" << ": it is a directory, not a regular file";
    QTest::newRow("named pipe without a writer") << "fifo" << ": it is a named pipe, not a regular file";
    QTest::newRow("/dev/zero") << "/dev/zero" << ": it is a character device, not a regular file";
    QTest::newRow("/dev/urandom") << "/dev/urandom" << ": it is a character device, not a regular file";
    QTest::newRow("one byte over the limit") << "large"
                                             << ": it is larger than 16 MB (16777216 bytes), the most this program reads";
    QTest::newRow("missing") << "missing" << ". No such file or directory";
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
        QCOMPARE(error.text(), QStringLiteral("Cannot write file %1. %2").arg(Quoted(path), testing::FullDisk::FullDiskReason()));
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

int main(int argc, char** argv)
{
    testing::PreloadShimIfNeeded(argv);
    QCoreApplication app(argc, argv);
    TestFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_files.moc"
