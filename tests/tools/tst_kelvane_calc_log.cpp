// kelvane-calc --log [DAY]: the race log of the program directory (the
// working directory with its Setup.dat) printed as the log's CSV.
#include "racelog/log.h"
#include "racelog/racelogtest.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one run of the program left behind. A status of -1 stands for a run that did not finish,
// and no test expects it, so a program that fails to start or hangs cannot pass for one that ended
// with 0, 1 or 2.
struct Result {
    int status = -1;
    QByteArray out, err;
};

}  // namespace

// The log is written once through racelog::Log in initTestCase, which also keeps the CSV of two
// days from that same object. The tests then start the real program in that directory and compare
// its output with the kept text byte for byte, so dir_, june13_ and today_ are only read after the
// setup.
class TestKelvaneCalcLog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheDaysRecords_data();
    void printsTheDaysRecords();
    void refusals_data();
    void refusals();
    void missingLogNamed();

private:
    Result Run(const QStringList& args, const QString& dir) const;
    QTemporaryDir dir_;
    QByteArray june13_, today_;
};

Result TestKelvaneCalcLog::Run(const QStringList& args, const QString& dir) const
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(KELVANE_CALC_PATH, args);
    Result r;
    // Also false when the program could not be started. The Result then keeps its status of -1 and
    // empty output.
    if (!process.waitForFinished(30000))
        return r;
    r.status = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

void TestKelvaneCalcLog::initTestCase()
{
    QFile setup(dir_.filePath("Setup.dat"));
    QVERIFY(setup.open(QIODevice::WriteOnly));
    setup.close();
    racelog::Log log;
    log.Open(racelog::LogFilePath(dir_.path()), racelog::Log::Access::ReadWrite);
    // 2026-06-13 12:05:03 UTC, 14:05:03 at +02:00.
    for (int i = 0; i < 3; ++i) {
        // The records lie one minute apart: 12:05:03, 12:06:03 and 12:07:03 UTC.
        racelog::Record r = racelog::MakeRecord(racelogtest::Result(4, 10 * i), 1781352303000 + i * 60000);
        // In seconds: 2 * 3600. Set by hand, so that these records stay at +02:00 whatever the
        // time zone of the test machine.
        r.utcOffset = 7200;
        log.Add(r);
    }
    log.Add(racelog::MakeRecord(racelogtest::Result(2, 90, calc::ShownResult::Origin::Undo),
                                QDateTime::currentMSecsSinceEpoch()));
    june13_ = log.DayCsv(QDate(2026, 6, 13));
    today_ = log.DayCsv(QDate::currentDate());
    // One header line and four lines for each of the three records, 13 in all. Without this check
    // an empty text on both sides could pass as equal.
    QVERIFY(june13_.count("\r\n") == 1 + 3 * 4);
}

void TestKelvaneCalcLog::printsTheDaysRecords_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("which");
    QTest::newRow("a day") << QStringList{"--log", "2026-06-13"} << "june13";
    QTest::newRow("a day joined") << QStringList{"--log=2026-06-13"} << "june13";
    QTest::newRow("today by default") << QStringList{"--log"} << "today";
    QTest::newRow("a day without records") << QStringList{"--log", "2026-06-14"} << "none";
}

void TestKelvaneCalcLog::printsTheDaysRecords()
{
    QFETCH(QStringList, args);
    QFETCH(QString, which);
    const Result r = Run(args, dir_.path());
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY(r.err.isEmpty());
    // The first line with its line end; the 2 takes in the "\r\n" itself.
    const QByteArray header = june13_.left(june13_.indexOf("\r\n") + 2);
    QCOMPARE(r.out, which == "june13" ? june13_ : which == "today" ? today_ : header);
}

void TestKelvaneCalcLog::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a date") << QStringList{"--log=13.06.2026"} << "--log takes a day YYYY-MM-DD, not 13.06.2026";
    // Well formed, but February 2026 has 28 days; the refusal is worded like that of a wrong
    // format.
    QTest::newRow("no such day") << QStringList{"--log", "2026-02-30"}
                                 << "--log takes a day YYYY-MM-DD, not 2026-02-30";
    QTest::newRow("with a calculation option") << QStringList{"--log", "--wind", "10"} << "--log takes no other option";
    QTest::newRow("with a course file") << QStringList{"--log", "course.crs"} << "--log takes no COURSEFILE";
}

void TestKelvaneCalcLog::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Result r = Run(args, dir_.path());
    // Wrong arguments end with 2, a log that is not there with 1.
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(("kelvane-calc: " + message + "\n").toUtf8()), r.err.constData());
}

void TestKelvaneCalcLog::missingLogNamed()
{
    QTemporaryDir empty;
    QFile setup(empty.filePath("Setup.dat"));
    QVERIFY(setup.open(QIODevice::WriteOnly));
    setup.close();
    const Result r = Run({"--log"}, empty.path());
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(racelog::LogFilePath(empty.path()).toUtf8()), r.err.constData());
    // Asking for the log must not create it.
    QVERIFY(!QFile::exists(racelog::LogFilePath(empty.path())));
}

QTEST_GUILESS_MAIN(TestKelvaneCalcLog)
#include "tst_kelvane_calc_log.moc"
