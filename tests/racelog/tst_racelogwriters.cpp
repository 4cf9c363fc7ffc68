// Whole programs writing the race log: one killed with SIGKILL at random
// moments, and two writing the same log at once.
#include "racelog/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// The ids a writer printed: each line ends once its record is committed; a
// line cut short by the kill does not count.
QList<qint64> ReportedIds(const QByteArray& output)
{
    // For "17\n18\n1" the last line break is at index 5, so "17\n18" is split and gives 17 and 18.
    // Leaving out that last break also avoids an empty final piece, which would be read as id 0.
    QList<qint64> ids;
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0)
        return ids;
    for (const QByteArray& line : output.left(end).split('\n'))
        ids << line.toLongLong();
    return ids;
}

// The whole file's check and the records without their course contents;
// empty when both are as they should be.
QString CheckFile(const QString& path)
{
    // After a kill this is the first connection to the file, so SQLite recovers from a leftover
    // journal here, before the checks. If the kill came before the tables existed, the query on
    // record does not run and no problem is reported.
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        if (!db.open()) {
            problem = "cannot open: " + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec("PRAGMA integrity_check") || !q.next())
                problem = "integrity_check failed: " + q.lastError().text();
            else if (q.value(0).toString() != "ok")
                problem = "integrity_check: " + q.value(0).toString();
            else if (q.exec("SELECT count(*) FROM record WHERE course_id NOT IN (SELECT id FROM course_text)") &&
                     q.next() && q.value(0).toInt() != 0)
                problem = QString::number(q.value(0).toInt()) + " records without their course";
        }
        db.close();
    }
    // Only after the block above, when the query and the connection object are gone.
    QSqlDatabase::removeDatabase("check");
    return problem;
}

}  // namespace

class TestRaceLogWriters : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomMomentsKeepsEveryCommittedRecord();
    void twoProgramsAtOnceKeepBothRecords();
};

void TestRaceLogWriters::killedAtRandomMomentsKeepsEveryCommittedRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(racelog::kLogFileName);
    // Printed so that the same series of delays can be used again; the moment a kill hits still
    // varies with the machine.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("seed %u", seed);

    QSet<qint64> reported;
    int kills = 0, midWrite = 0;
    QElapsedTimer clock;
    clock.start();
    // Stops at 200 kills or after 20 seconds, whichever comes first. The path stays the same, so
    // each writer carries on with the file the killed one left.
    while (kills < 200 && clock.elapsed() < 20000) {
        QProcess writer;
        // Far more records than fit into the delay, so the writer is still busy when it is killed.
        writer.start(RACELOG_WRITER, {path, "1000000", "Killed"});
        QVERIFY(writer.waitForStarted());
        // Microseconds: from 0 to just under 60 ms, which also covers kills during start-up.
        QThread::usleep(random.bounded(60000));
        writer.kill();
        // Once the process has ended, its output is complete and it has no hold on the file any
        // more.
        QVERIFY(writer.waitForFinished());
        ++kills;
        const QList<qint64> ids = ReportedIds(writer.readAllStandardOutput());
        // Counts the kills after which at least one id had been printed.
        midWrite += !ids.isEmpty();
        const QString problem = CheckFile(path);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(kills).arg(problem)));

        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadOnly);
        for (qint64 id : ids) {
            const std::optional<racelog::Record> record = log.Find(id);
            QVERIFY2(record,
                     qPrintable(QStringLiteral("record %1, reported after kill %2, is gone").arg(id).arg(kills)));
            QCOMPARE(record->BuoyCount(), 8);
            reported.insert(id);
        }
    }
    qInfo("%d kills in %lld ms, %d of them while records were written; %lld records reported", kills, clock.elapsed(),
          midWrite, qint64(reported.size()));
    // With 200 kills at least 51 must have come after a commit; otherwise the run mostly tested
    // the start-up.
    QVERIFY(midWrite > kills / 4);

    // Every record in the file, reported or committed just before the kill,
    // is whole.
    racelog::Log log;
    log.Open(path, racelog::Log::Access::ReadOnly);
    qsizetype total = 0;
    for (const QDate& day : log.Days())
        for (const racelog::Record& record : log.DayRecords(day)) {
            QCOMPARE(record.BuoyCount(), 8);
            QCOMPARE(record.coursePoints.size(), 8 * 5);
            ++total;
        }
    // The total may be larger: a kill between the commit and the printed line leaves a record that
    // was not reported.
    QVERIFY(total >= reported.size());
}

void TestRaceLogWriters::twoProgramsAtOnceKeepBothRecords()
{
    // Several rounds from no log at all: the two also race to create it.
    constexpr int kRounds = 6, kEach = 60;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath(racelog::kLogFileName);
        QProcess first, second;
        // Both are started before either is waited for, so that they overlap.
        first.start(RACELOG_WRITER, {path, QString::number(kEach), "First"});
        second.start(RACELOG_WRITER, {path, QString::number(kEach), "Second"});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

        const QList<qint64> firstIds = ReportedIds(first.readAllStandardOutput());
        const QList<qint64> secondIds = ReportedIds(second.readAllStandardOutput());
        QCOMPARE(firstIds.size(), kEach);
        QCOMPARE(secondIds.size(), kEach);
        QVERIFY(CheckFile(path).isEmpty());
        // Files moved aside are named "racelog.db.broken-" and a date. None may exist: neither
        // program may take the log the other is just creating for a damaged one.
        QCOMPARE(QDir(dir.path()).entryList({"racelog.db.*"}), QStringList());

        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadOnly);
        QCOMPARE(log.Summaries().size(), 2 * kEach);
        // The writer prints ids in the order of its loop, so position i belongs to wind i; 60
        // records stay below the wrap at 360. This finds records lost, swapped or mixed between
        // the two programs.
        for (const auto& [ids, course] :
             {std::pair{firstIds, QStringLiteral("First")}, std::pair{secondIds, QStringLiteral("Second")}})
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const std::optional<racelog::Record> record = log.Find(ids[i]);
                QVERIFY(record);
                QCOMPARE(record->inputs.course, course);
                QCOMPARE(record->inputs.wind, QString::number(i));
            }
    }
}

QTEST_GUILESS_MAIN(TestRaceLogWriters)
#include "tst_racelogwriters.moc"
