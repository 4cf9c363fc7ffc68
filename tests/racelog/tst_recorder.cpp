// The recorder: results handed over without waiting, written on its own
// thread; a log that cannot be written (full disk, read-only folder, locked
// by another program) is reported once and never holds up the caller.
#include "racelog/log.h"
#include "racelog/racelogtest.h"
#include "racelog/recorder.h"
#include "support/fulldisk.h"
#include "support/writeprotect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using calc::ShownResult;
using racelog::Recorder;

namespace {

// Opens the log anew for reading, so it counts what is in the file whatever a recorder reports.
int RecordCount(const QString& path)
{
    racelog::Log log;
    log.Open(path, racelog::Log::Access::ReadOnly);
    return int(log.Summaries().size());
}

// Hands `count` results over; returns the longest single call in ms.
qint64 HandOver(Recorder& recorder, int count)
{
    // The longest call and not the average, so that one blocked call among many quick ones is
    // seen.
    qint64 longest = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        recorder.Record(racelogtest::Result(8, i));
        longest = std::max(longest, t.elapsed());
    }
    return longest;
}

// Nothing reaches the signals once the recorder is gone: whatever is still
// queued for it must be seen before.
void Settle(int ms = 300)
{
    // Runs the event loop while waiting; signals queued from the recorder's thread would not
    // arrive during a plain sleep.
    QTest::qWait(ms);
}

}  // namespace

class TestRecorder : public QObject {
    Q_OBJECT

private slots:
    void recordsEveryShownResultAndWritesAllBeforeItGoes();
    void damagedLogMovedAsideWithANotice();
    void fullDiskReportedOnceWithoutWaiting();
    void readOnlyFolderReportedOnce_data();
    void readOnlyFolderReportedOnce();
    void lockedLogReportedOnceWithoutWaiting();
};

void TestRecorder::recordsEveryShownResultAndWritesAllBeforeItGoes()
{
    QTemporaryDir dir;
    const QString path = racelog::LogFilePath(dir.path());
    {
        // The end of this block destroys the recorder, and the log is read only after that: the
        // destructor has to write what is still queued.
        Recorder recorder(path);
        // The spies are connected before the first result is handed over, so no signal can be
        // missed.
        QSignalSpy written(&recorder, &Recorder::written);
        QSignalSpy failed(&recorder, &Recorder::failed);
        recorder.Record(racelogtest::Result(8, 10, ShownResult::Origin::Calculate));
        // An empty result is dropped without a signal: three calls give two written records.
        recorder.Record(ShownResult{});  // the grid was cleared
        recorder.Record(racelogtest::Result(8, 20, ShownResult::Origin::Undo));
        QTRY_COMPARE(written.size(), 2);
        QVERIFY(failed.isEmpty());
        // No wait after these 30, so some may still be queued when the block ends.
        HandOver(recorder, 30);
    }
    racelog::Log log;
    log.Open(path, racelog::Log::Access::ReadOnly);
    const QList<racelog::Summary> list = log.Summaries();
    // The 2 records waited for and the 30 left to the destructor.
    QCOMPARE(list.size(), 32);
    // The empty result used up no id, so the undo has id 2.
    const std::optional<racelog::Record> undo = log.Find(2);
    QCOMPARE(undo->origin, ShownResult::Origin::Undo);
    QCOMPARE(undo->inputs.wind, QStringLiteral("20"));
    // The record carries the time it was handed over, close to now, and not the fixed calculatedAt
    // of the test result.
    QVERIFY(qAbs(undo->Utc().msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
}

void TestRecorder::damagedLogMovedAsideWithANotice()
{
    QTemporaryDir dir;
    const QString path = racelog::LogFilePath(dir.path());
    QFile garbage(path);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();

    Recorder recorder(path);
    QSignalSpy written(&recorder, &Recorder::written);
    QSignalSpy notice(&recorder, &Recorder::notice);
    QSignalSpy failed(&recorder, &Recorder::failed);
    recorder.Record(racelogtest::Result(8, 10));
    QTRY_COMPARE(written.size(), 1);
    // Compared without waiting: the notice has to be there by the time the record is reported as
    // written.
    QCOMPARE(notice.size(), 1);
    const QString message = notice[0][0].toString();
    QVERIFY2(message.contains(path) && message.contains(path + ".broken-"), qPrintable(message));
    QVERIFY(failed.isEmpty());
    // The damaged file is kept at its full size, not emptied or replaced.
    QCOMPARE(QFileInfo(path + ".broken-" + QDate::currentDate().toString(Qt::ISODate)).size(), 8192);
}

void TestRecorder::fullDiskReportedOnceWithoutWaiting()
{
    QTemporaryDir dir;
    testing::FullDisk disk(dir.path());
    if (!disk.SkipReason().isEmpty())
        QSKIP(qPrintable(disk.SkipReason()));
    qInfo("full disk by %s", qPrintable(disk.How()));
    const QString path = racelog::LogFilePath(dir.path());

    Recorder recorder(path);
    QSignalSpy written(&recorder, &Recorder::written);
    QSignalSpy failed(&recorder, &Recorder::failed);
    // Written while there is room, so the log and its tables exist before the disk fills up.
    recorder.Record(racelogtest::Result(8, 1));
    QTRY_COMPARE(written.size(), 1);

    QVERIFY(disk.Fill());
    // Bounds the slowest of the 40 calls: the caller must not wait for the disk.
    QVERIFY(HandOver(recorder, 40) < 100);
    QTRY_COMPARE(failed.size(), 1);
    const QString message = failed[0][0].toString();
    QVERIFY2(message.contains(path) && message.contains("full"), qPrintable(message));
    // Time for a second report to arrive, if one was sent for the other results.
    Settle();
    QCOMPARE(failed.size(), 1);

    // With room again the next results go in.
    disk.Release();
    // Counted from here because some of the 40 results may have gone in meanwhile. For the same
    // reason the file is only required to hold at least two records, the first and the last.
    const qsizetype before = written.size();
    recorder.Record(racelogtest::Result(8, 99));
    QTRY_COMPARE(written.size(), before + 1);
    QCOMPARE(failed.size(), 1);
    QVERIFY(RecordCount(path) >= 2);
}

void TestRecorder::readOnlyFolderReportedOnce_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("a log written before") << true;
    QTest::newRow("no log yet") << false;
}

void TestRecorder::readOnlyFolderReportedOnce()
{
    QFETCH(bool, existing);
    QTemporaryDir base;
    const QString dir = base.filePath("program");
    WriteProtect protect(dir);
    if (!protect.Reason().isEmpty())
        QSKIP(qPrintable(protect.Reason()));
    const QString path = racelog::LogFilePath(dir);
    // With a log in place the write has to fail on an existing file; without one, on creating it.
    if (existing) {
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadWrite);
        log.Add(racelog::MakeRecord(racelogtest::Result(8, 5), 1781352303000));
    }
    QVERIFY(protect.Protect());
    // Listed after the folder is protected, to show later that no journal or new file was left
    // behind.
    const QStringList filesBefore = QDir(dir).entryList(QDir::Files);

    {
        // The recorder must be gone before Release() below. Otherwise results still queued could
        // be written once the folder allows it, and the count of 1 would not hold.
        Recorder recorder(path);
        QSignalSpy written(&recorder, &Recorder::written);
        QSignalSpy failed(&recorder, &Recorder::failed);
        QVERIFY(HandOver(recorder, 10) < 100);
        QTRY_COMPARE(failed.size(), 1);
        Settle();
        QCOMPARE(failed.size(), 1);
        QVERIFY(written.isEmpty());
        QVERIFY2(failed[0][0].toString().contains(path), qPrintable(failed[0][0].toString()));
    }
    QCOMPARE(QDir(dir).entryList(QDir::Files), filesBefore);
    protect.Release();
    if (existing)
        QCOMPARE(RecordCount(path), 1);
}

void TestRecorder::lockedLogReportedOnceWithoutWaiting()
{
    QTemporaryDir dir;
    const QString path = racelog::LogFilePath(dir.path());
    {
        // Creates the log with its tables first, so that the recorder meets a finished log that is
        // only locked.
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadWrite);
    }
    // Another program holds the write lock longer than the busy timeout.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(path);
    QVERIFY(other.open());
    QSqlQuery lock(other);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write.
    QVERIFY(lock.exec("BEGIN IMMEDIATE"));

    // Held by pointer so that it can be destroyed before the other connection is taken down.
    auto recorder = std::make_unique<Recorder>(path);
    QSignalSpy written(recorder.get(), &Recorder::written);
    QSignalSpy failed(recorder.get(), &Recorder::failed);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(HandOver(*recorder, 3) < 100);
    QVERIFY(failed.wait(racelog::kBusyTimeoutMs + 5000));
    // The report may not come before the busy timeout has passed, with 100 ms allowed for timer
    // differences. The waiting is done on the recorder's thread, as the calls above returned in
    // under 100 ms.
    QVERIFY(clock.elapsed() >= racelog::kBusyTimeoutMs - 100);
    QVERIFY2(failed[0][0].toString().contains("locked"), qPrintable(failed[0][0].toString()));

    // Frees the lock; the same recorder must then write again without being restarted.
    QVERIFY(lock.exec("ROLLBACK"));
    recorder->Record(racelogtest::Result(8, 50));
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), 3 * racelog::kBusyTimeoutMs + 5000);
    QCOMPARE(failed.size(), 1);
    recorder.reset();
    lock.finish();
    other.close();
    // Drops the last handle to the connection, so that its name can be removed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
}

// Written out instead of using the QTest macro, because the shim call has to come before the
// application object is created.
int main(int argc, char** argv)
{
    testing::PreloadShimIfNeeded(argv);
    QCoreApplication app(argc, argv);
    TestRecorder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recorder.moc"
