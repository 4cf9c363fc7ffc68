// The atomic writer of content made as it is written: whole over many
// blocks, nothing replaced when the maker fails or the disk is full.
#include "platform/errors.h"
#include "platform/files.h"
#include "support/fulldisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// A file that cannot be opened gives "<missing>" rather than an empty array, so a lost file cannot
// pass for the empty one expected in the "nothing" row.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden and system files are listed too, so a temporary file left beside the target makes the
// comparison with the single name "crib.csv" fail. Only ".filler" is left out.
QStringList Files(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// `size` bytes in pieces of `piece`, each piece its own pattern.
QByteArray Content(qint64 size, int piece)
{
    QByteArray bytes;
    // The last piece is cut to what remains. For 2 MiB + 5 bytes in pieces of 4096, 512 full
    // pieces are followed by 5 bytes of 's' (512 % 26 = 18). Neighbouring pieces differ, so a lost
    // or swapped one shows up.
    for (qint64 i = 0; bytes.size() < size; ++i)
        bytes += QByteArray(static_cast<qsizetype>(std::min<qint64>(piece, size - bytes.size())),
                            static_cast<char>('a' + i % 26));
    return bytes;
}

// Writes `bytes` in pieces of `piece`, as a crib sheet writes its rows;
// the writes after a failed one are counted in `refused`.
std::function<void(QIODevice&)> InPieces(const QByteArray& bytes, int piece, int* refused = nullptr)
{
    // The bytes are captured by value, but `refused` stays a pointer, so the counter must outlive
    // the call.
    return [=](QIODevice& out) {
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            if (out.write(bytes.mid(at, piece)) < 0 && refused)
                ++*refused;
    };
}

}  // namespace

class TestStreamedWrite : public QObject {
    Q_OBJECT

private slots:
    void manyBlocksAreWrittenWhole_data();
    void manyBlocksAreWrittenWhole();
    void failingMakerKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
};

void TestStreamedWrite::manyBlocksAreWrittenWhole_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("piece");
    // Here the maker never calls write(), yet the older content must still give way to an empty
    // file.
    QTest::newRow("nothing") << qint64(0) << 10;
    QTest::newRow("one small piece") << qint64(300) << 300;
    QTest::newRow("short rows over several blocks") << qint64(3 * 1024 * 1024 + 17) << 1000;
    // Three writes: 2097155 bytes twice, then the remaining 1048570.
    QTest::newRow("pieces larger than a block") << qint64(5 * 1024 * 1024) << 2 * 1024 * 1024 + 3;
}

void TestStreamedWrite::manyBlocksAreWrittenWhole()
{
    QFETCH(qint64, size);
    QFETCH(int, piece);
    QTemporaryDir dir;
    const QString path = dir.filePath("crib.csv");
    plat::WriteFileAtomically(path, "older\n");
    const QByteArray bytes = Content(size, piece);
    plat::WriteFileAtomicallyStreamed(path, InPieces(bytes, piece));
    QCOMPARE(Bytes(path), bytes);
    QCOMPARE(Files(dir.path()), QStringList{"crib.csv"});
}

void TestStreamedWrite::failingMakerKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("crib.csv");
    plat::WriteFileAtomically(path, "older\n");
    // Two blocks are on the disk when the maker fails.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, plat::WriteFileAtomicallyStreamed(path, [](QIODevice& out) {
                                 // All of it goes out in one write() call. The exception must then
                                 // reach the caller with its own type, and the partial content
                                 // must leave no file behind.
                                 out.write(Content(2 * 1024 * 1024 + 5, 4096));
                                 throw std::runtime_error("a position beyond the pole");
                             }));
    QCOMPARE(Bytes(path), QByteArray("older\n"));
    QCOMPARE(Files(dir.path()), QStringList{"crib.csv"});
}

void TestStreamedWrite::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<qint64>("size");
    QTest::newRow("no byte fits, less than a block") << qint64(0) << qint64(300);
    QTest::newRow("no byte fits, more than a block") << qint64(0) << qint64(1536 * 1024);
}

void TestStreamedWrite::fullDiskKeepsTheOldFile()
{
    QFETCH(qint64, freeBytes);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    testing::FullDisk disk(dir.path());
    if (!disk.SkipReason().isEmpty())
        QSKIP(qPrintable(disk.SkipReason()));
    const QString path = dir.filePath("crib.csv");
    const QByteArray old = "older\n";
    // The old file has to be in place before Fill() takes the room away.
    plat::WriteFileAtomically(path, old);
    const QByteArray bytes = Content(size, 1000);

    QVERIFY(disk.Fill(freeBytes));
    int refused = 0;
    try {
        plat::WriteFileAtomicallyStreamed(path, InPieces(bytes, 1000, &refused));
        // QFAIL returns from the test without throwing by default, so the handler below sees only
        // the writer's error.
        QFAIL(qPrintable(QStringLiteral("a write on %1 was reported as done").arg(disk.How())));
    } catch (const plat::FileError& error) {
        // The message must name the target the caller asked for, not a temporary file.
        QCOMPARE(error.text(), QStringLiteral("Cannot write file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(path), testing::FullDisk::FullDiskReason()));
    }
    // Room is given back before the repeated write further down, which needs it.
    disk.Release();
    QCOMPARE(Bytes(path), old);
    QCOMPARE(Files(dir.path()), QStringList{"crib.csv"});
    // Once a block failed, the device took no more.
    if (size > 1024 * 1024)
        QVERIFY(refused > 0);

    // With room again the same write is whole (the test disk holds 1 MB).
    if (size < 512 * 1024) {
        // Only the 300-byte row gets here; the other has 1572864 bytes.
        plat::WriteFileAtomicallyStreamed(path, InPieces(bytes, 1000));
        QCOMPARE(Bytes(path), bytes);
    }
}

int main(int argc, char** argv)
{
    // This gets argv as the process received it, before QCoreApplication can take out arguments it
    // handles itself.
    testing::PreloadShimIfNeeded(argv);
    QCoreApplication app(argc, argv);
    TestStreamedWrite test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_streamedwrite.moc"
