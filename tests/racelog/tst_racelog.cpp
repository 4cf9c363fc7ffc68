// The race log on real SQLite files: records read back as written, the
// day lists and deleting, the CSV, damaged and newer logs, and the size of
// a record.
#include "racelog/log.h"
#include "racelog/racelogtest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using racelog::Log;
using racelog::Origin;
using racelog::Record;

namespace {

// 2026-06-13 12:05:03 UTC.
constexpr qint64 kNoon = 1781352303000;
constexpr qint64 kDay = 24 * 3600 * 1000;

// A three-buoy record at a chosen UTC time. The offset is set after MakeRecord and replaces
// whatever it put there, so the local day a test expects does not depend on the time zone of the
// machine.
Record MakeAt(qint64 utcMs, int offset, int wind, Origin origin = Origin::Calculate, const QString& course = "Trapez")
{
    Record r = racelog::MakeRecord(racelogtest::Result(3, wind, origin, course), utcMs);
    r.utcOffset = offset;
    return r;
}

// A file that cannot be opened gives the same empty array as an empty file, which is why
// damagedLogMovedAside checks for content before it compares.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. A failed check marks the test as failed but returns only from this
// helper, not from the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// One statement on the file through a connection of the test's own.
QVariant RawValue(const QString& path, const QString& sql)
{
    // Stays invalid when the statement yields no row, as with CREATE TABLE or INSERT; the
    // statement has still run.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    // The inner block has ended by now, so the query and the connection object are gone. Qt wants
    // no user of a connection left when its name is removed, and the next call adds the same name
    // again.
    QSqlDatabase::removeDatabase("raw");
    return value;
}

}  // namespace

class TestRaceLog : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void daysSummariesAndDeleting();
    void courseContentsStoredOnce();
    void dayCsv();
    void damagedLogMovedAside_data();
    void damagedLogMovedAside();
    void newerLogOpenedReadOnly();
    void readingAMissingLogNamesIt();
    void logCutOffBeforeItsTablesReadsAsEmpty();
    void recordOfEightBuoysUnder4kB();

private:
    // One folder for all test methods and data rows. Methods that write at LogPath() therefore
    // remove the old file first; otherwise ids, day lists and counts would include earlier
    // records.
    QTemporaryDir dir_;
    QString LogPath() const { return dir_.filePath(racelog::kLogFileName); }
};

void TestRaceLog::roundTrip_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("buoys");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QString>("course");
    QTest::addColumn<int>("offset");

    // The offset is in seconds east of UTC: 7200 is +02:00, -18000 is -05:00 and 19800 is +05:30.
    QTest::newRow("calculate, typed, metres, ddm")
        << int(Origin::Calculate) << 8 << 0 << 0 << QString() << "Trapez" << 7200;
    QTest::newRow("undo, from the GPS, nautical miles, dms")
        << int(Origin::Undo) << 3 << 1 << 1 << "gpsd at localhost:2947"
        << "Up and down" << -18000;
    QTest::newRow("commas, quotes and a line break in the texts")
        << int(Origin::Calculate) << 20 << 0 << 0 << QString() << "Olympic, \"inner\"\nloop" << 0;
    QTest::newRow("one buoy, half-hour offset")
        << int(Origin::Calculate) << 1 << 0 << 1 << QString() << "Ø-bane" << 19800;
}

void TestRaceLog::roundTrip()
{
    QFETCH(int, origin);
    QFETCH(int, buoys);
    QFETCH(int, unit);
    QFETCH(int, format);
    QFETCH(QString, gps);
    QFETCH(QString, course);
    QFETCH(int, offset);

    calc::ShownResult shown = racelogtest::Result(buoys, 225, Origin(origin), course);
    shown.distanceUnit = unit;
    shown.positionFormat = format;
    shown.referenceFromGps = gps;
    Record written = racelog::MakeRecord(shown, kNoon);
    // Must be set before Add, as the local day and time read back below are derived from it.
    written.utcOffset = offset;

    QFile::remove(LogPath());
    Log log;
    log.Open(LogPath(), Log::Access::ReadWrite);
    QVERIFY(log.Notice().isEmpty());
    const qint64 id = log.Add(written);
    log.Close();

    // A second Log object opened on the closed file, so the values compared come from disk and not
    // from anything the writing object kept.
    Log reader;
    reader.Open(LogPath(), Log::Access::ReadOnly);
    const std::optional<Record> read = reader.Find(id);
    QVERIFY(read);
    QCOMPARE(read->id, id);
    QCOMPARE(int(read->origin), origin);
    QCOMPARE(read->Utc(), QDateTime::fromMSecsSinceEpoch(kNoon, Qt::UTC));
    QCOMPARE(read->LocalTime().offsetFromUtc(), offset);
    // 12:05:03 UTC becomes 14:05:03 with 7200, 07:05:03 with -18000 and 17:35:03 with 19800.
    QCOMPARE(read->LocalTime().time(), QDateTime::fromMSecsSinceEpoch(kNoon + offset * 1000LL, Qt::UTC).time());
    QCOMPARE(read->calculatedAt, shown.calculatedAt);
    QCOMPARE(read->inputs.wind, shown.inputs.wind);
    QCOMPARE(read->inputs.course, course);
    QCOMPARE(read->inputs.reference, shown.inputs.reference);
    QCOMPARE(read->inputs.length, shown.inputs.length);
    QCOMPARE(read->inputs.latitude, shown.inputs.latitude);
    QCOMPARE(read->inputs.longitude, shown.inputs.longitude);
    QCOMPARE(read->coursePath, shown.coursePath);
    QCOMPARE(read->courseHeader, shown.courseHeader);
    QCOMPARE(read->coursePoints, shown.coursePoints);
    QCOMPARE(read->distanceUnit, unit);
    QCOMPARE(read->positionFormat, format);
    QCOMPARE(read->referenceFromGps, gps);
    QCOMPARE(read->grid.RowCount(), buoys + 1);
    // Starts at row 0, so the headings have to survive as well as the buoys.
    for (int row = 0; row <= buoys; ++row)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(read->grid.Cell(c, row), shown.grid.Cell(c, row));

    // Asks for the record's own local day, which ties the day filter to the stored offset.
    const QList<racelog::Summary> list = reader.Summaries(read->LocalDay());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].course, course);
    QCOMPARE(list[0].wind, shown.inputs.wind);
    QCOMPARE(list[0].reference, shown.inputs.reference);
    QCOMPARE(list[0].length, shown.inputs.length);
    QCOMPARE(list[0].distanceUnit, unit);
    QCOMPARE(list[0].buoys, buoys);
    QCOMPARE(list[0].localTime, read->LocalTime());
    // An unknown id gives an empty optional and does not throw.
    QVERIFY(!reader.Find(id + 1));
}

void TestRaceLog::daysSummariesAndDeleting()
{
    QFile::remove(LogPath());
    Log log;
    log.Open(LogPath(), Log::Access::ReadWrite);
    // 23:30 UTC at +02:00 is the next local day.
    const qint64 lateEvening = kNoon + 11 * 3600 * 1000 + 25 * 60 * 1000;
    // Added out of time order on purpose: day3a gets a lower id than day2b but a later time. Lists
    // sorted by id would pass for the other records and go wrong here.
    const qint64 day1a = log.Add(MakeAt(kNoon - kDay, 7200, 10));
    const qint64 day1b = log.Add(MakeAt(kNoon - kDay + 60000, 7200, 20, Origin::Undo, "Other"));
    const qint64 day2a = log.Add(MakeAt(kNoon, 7200, 30));
    const qint64 day3a = log.Add(MakeAt(lateEvening, 7200, 40));
    const qint64 day2b = log.Add(MakeAt(kNoon + 3600000, 7200, 50));

    const QDate june12(2026, 6, 12), june13(2026, 6, 13), june14(2026, 6, 14);
    // Days are local days, newest first and without duplicates: five records give three days.
    QCOMPARE(log.Days(), (QList<QDate>{june14, june13, june12}));
    const auto ids = [](const QList<racelog::Summary>& list) {
        QList<qint64> out;
        for (const racelog::Summary& s : list)
            out << s.id;
        return out;
    };
    // 13:05:03 UTC comes before 12:05:03 UTC, because summaries run from newest to oldest.
    QCOMPARE(ids(log.Summaries(june13)), (QList<qint64>{day2b, day2a}));
    QCOMPARE(ids(log.Summaries()), (QList<qint64>{day3a, day2b, day2a, day1b, day1a}));
    // day1b is one minute later than day1a, so it is first in its day.
    QCOMPARE(log.Summaries(june12)[0].origin, Origin::Undo);
    QCOMPARE(log.DayRecords(june13).size(), 2);
    QVERIFY(log.Summaries(QDate(2026, 1, 1)).isEmpty());

    // The given day itself is kept. Only the two records of 12 June go; the two of 13 June and the
    // one of 14 June remain.
    QCOMPARE(log.DeleteBefore(june13), 2);
    QCOMPARE(log.Days(), (QList<QDate>{june14, june13}));
    QVERIFY(!log.Find(day1a));
    QVERIFY(log.Find(day2a));
    // Closed before the file is read through another connection. "Other" was used by day1b alone,
    // while "Trapez" is still used by the three remaining records, so one of the two course
    // contents is left.
    log.Close();
    // The course contents only the deleted records used went with them.
    QCOMPARE(RawValue(LogPath(), "SELECT count(*) FROM course_text").toInt(), 1);
}

void TestRaceLog::courseContentsStoredOnce()
{
    QFile::remove(LogPath());
    Log log;
    log.Open(LogPath(), Log::Access::ReadWrite);
    // Same course name and path as the records in the loop, so only the edited point below can set
    // its contents apart.
    Record changed = MakeAt(kNoon, 0, 10);
    for (int i = 0; i < 5; ++i)
        log.Add(MakeAt(kNoon + i, 0, i));
    // Index 1 is the first coordinate of buoy 1, "10.5" before the change. The five loop records
    // differ in wind and time but not in course, so they share one row of course_text and this
    // record adds the second.
    changed.coursePoints[1] = QStringLiteral("99.5");  // the file was edited later
    const qint64 id = log.Add(changed);
    log.Close();
    QCOMPARE(RawValue(LogPath(), "SELECT count(*) FROM course_text").toInt(), 2);
    log.Open(LogPath(), Log::Access::ReadOnly);
    QCOMPARE(log.Find(id)->coursePoints, changed.coursePoints);
    // Ids start at 1 in a new file, so this is the first record of the loop. It must still have
    // the old point, though a later record of the same course has a new one.
    QCOMPARE(log.Find(1)->coursePoints, MakeAt(kNoon, 0, 0).coursePoints);
}

void TestRaceLog::dayCsv()
{
    QFile::remove(LogPath());
    Log log;
    log.Open(LogPath(), Log::Access::ReadWrite);
    // The comma forces quotes around the CSV field and the inner quotes are doubled; the course
    // path contains the name and needs the same.
    Record first = MakeAt(kNoon, 7200, 45, Origin::Calculate, "Trapez, \"outer\"");
    // Three rows are the headings and two buoys, so this record gives two CSV lines. The second
    // record keeps one buoy and gives one line.
    first.grid.SetRowCount(3);
    first.referenceFromGps = "gpsd at localhost:2947";
    Record second = MakeAt(kNoon + 60000, 7200, 50, Origin::Undo);
    second.grid.SetRowCount(2);
    second.distanceUnit = 1;
    second.positionFormat = 1;
    log.Add(first);
    log.Add(second);
    log.Add(MakeAt(kNoon + kDay, 7200, 60));  // another day

    // Lines run from the oldest record to the newest, the reverse of Summaries, with one line per
    // buoy and the record's own fields repeated. For wind 45, buoy 2 has 315 + 262 = 577 and 585 +
    // 194 = 779. Unit and format 1 appear as nm and dms, but the positions are the grid's texts,
    // unconverted. An empty GPS source leaves an empty field.
    const QByteArray expected =
        "Record,Local time,UTC,Origin,Course,Course file,Wind,Reference,Length,Unit,Format,Reference latitude,"
        "Reference longitude,GPS source,Buoy,Latitude,Longitude\r\n"
        "1,2026-06-13T14:05:03+02:00,2026-06-13T12:05:03Z,Calculate,\"Trapez, \"\"outer\"\"\","
        "\"courses/Trapez, \"\"outer\"\".crs\",45,Start,1200,m,ddm,\"55.40,123 N\",\"009.05,120 E\","
        "gpsd at localhost:2947,Buoy 1,\"55.41,446 N\",\"009.06,682 E\"\r\n"
        "1,2026-06-13T14:05:03+02:00,2026-06-13T12:05:03Z,Calculate,\"Trapez, \"\"outer\"\"\","
        "\"courses/Trapez, \"\"outer\"\".crs\",45,Start,1200,m,ddm,\"55.40,123 N\",\"009.05,120 E\","
        "gpsd at localhost:2947,Buoy 2,\"55.42,577 N\",\"009.07,779 E\"\r\n"
        "2,2026-06-13T14:06:03+02:00,2026-06-13T12:06:03Z,Undo,Trapez,courses/Trapez.crs,50,Start,1200,nm,dms,"
        "\"55.40,123 N\",\"009.05,120 E\",,Buoy 1,\"55.41,481 N\",\"009.06,747 E\"\r\n";
    QCOMPARE(log.DayCsv(QDate(2026, 6, 13)), expected);
    // A day without records gives the heading line alone; the + 2 keeps its line end in the
    // comparison.
    QCOMPARE(log.DayCsv(QDate(2026, 6, 1)), expected.left(expected.indexOf("\r\n") + 2));
}

void TestRaceLog::damagedLogMovedAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("a text file") << "text";
    QTest::newRow("truncated log") << "truncated";
    QTest::newRow("a database, but not a race log") << "foreign";
}

void TestRaceLog::damagedLogMovedAside()
{
    QFETCH(QString, kind);
    // A folder of its own for each row. In the shared one, the files moved aside by an earlier row
    // would take the names this row expects.
    QTemporaryDir dir;
    const QString path = dir.filePath(racelog::kLogFileName);
    if (kind == "garbage") {
        QByteArray bytes(20000, '\0');
        // A fixed pattern, the same in every run. It begins with byte 13, so the file does not
        // start with the SQLite header.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        WriteBytes(path, bytes);
    } else if (kind == "text") {
        WriteBytes(path, "Trapez\n0\n3\n");
    } else if (kind == "truncated") {
        {
            // The block closes the log before the file is cut, so that all 300 records are in the
            // main file.
            Log log;
            log.Open(path, Log::Access::ReadWrite);
            for (int i = 0; i < 300; ++i)
                log.Add(MakeAt(kNoon + i, 0, i));
        }
        // The first half still has a valid SQLite header; the damage is in the pages that are
        // gone.
        QFile f(path);
        QVERIFY(f.resize(f.size() / 2));
    } else {
        // A sound SQLite file, so only its content can show that it is not a race log.
        RawValue(path, "CREATE TABLE other (x)");
        RawValue(path, "INSERT INTO other VALUES (1)");
    }
    const QByteArray before = FileBytes(path);
    QVERIFY(!before.isEmpty());

    // The first round finds the plain dated name free, for example ".broken-2026-06-13". In the
    // second that name is taken and "-2" is added.
    for (int round = 1; round <= 2; ++round) {
        const QString aside = path + ".broken-" + QDate::currentDate().toString(Qt::ISODate) + (round == 2 ? "-2" : "");
        // Asked before Open, because the answer depends on which names exist at that moment.
        QCOMPARE(Log::MovedAsideName(path, QDate::currentDate()), aside);
        Log log;
        log.Open(path, Log::Access::ReadWrite);
        QVERIFY2(log.Notice().contains(path) && log.Notice().contains(aside), qPrintable(log.Notice()));
        QCOMPARE(FileBytes(aside), before);
        QVERIFY(log.Add(MakeAt(kNoon, 0, 1)) > 0);
        // The new log starts empty: it holds only the record just added.
        QCOMPARE(log.Summaries().size(), 1);
        // The log must be closed before its file is overwritten for the next round.
        log.Close();
        // Damaged again: moved beside the first, which stays as it was.
        WriteBytes(path, before);
    }
    QCOMPARE(FileBytes(path + ".broken-" + QDate::currentDate().toString(Qt::ISODate)), before);
}

void TestRaceLog::newerLogOpenedReadOnly()
{
    QFile::remove(LogPath());
    {
        Log log;
        log.Open(LogPath(), Log::Access::ReadWrite);
        log.Add(MakeAt(kNoon, 0, 10));
    }
    // Only the version number changes; tables and records stay readable.
    RawValue(LogPath(), QStringLiteral("PRAGMA user_version = %1").arg(racelog::kSchemaVersion + 1));
    // Read after the version change, so any later difference comes from the Log object.
    const QByteArray before = FileBytes(LogPath());

    Log log;
    // Write access is asked for, but the log falls back to reading and says so in the notice
    // instead of throwing.
    log.Open(LogPath(), Log::Access::ReadWrite);
    QVERIFY(log.IsReadOnly());
    QVERIFY2(log.Notice().contains(LogPath()) && log.Notice().contains("newer"), qPrintable(log.Notice()));
    QCOMPARE(log.Summaries().size(), 1);
    QVERIFY_THROWS_EXCEPTION(racelog::LogError, log.Add(MakeAt(kNoon, 0, 20)));
    QVERIFY_THROWS_EXCEPTION(racelog::LogError, log.DeleteBefore(QDate(2030, 1, 1)));
    log.Close();
    // Neither opening, the refused writes nor closing may change a byte of a log that belongs to a
    // newer program.
    QCOMPARE(FileBytes(LogPath()), before);
    QVERIFY(!QFileInfo::exists(LogPath() + ".broken-" + QDate::currentDate().toString(Qt::ISODate)));
}

void TestRaceLog::readingAMissingLogNamesIt()
{
    // The folder "none" does not exist either, so a file can appear only if Open creates the
    // folder too.
    const QString missing = dir_.filePath("none/racelog.db");
    Log log;
    try {
        log.Open(missing, Log::Access::ReadOnly);
        QFAIL("a missing log opened");
    } catch (const racelog::LogError& e) {
        QVERIFY2(e.text().contains(missing), qPrintable(e.text()));
    }
    // After a failed Open the object counts as closed.
    QVERIFY(!log.IsOpen());
    QVERIFY(!QFileInfo::exists(missing));
}

void TestRaceLog::logCutOffBeforeItsTablesReadsAsEmpty()
{
    // A writer killed right after it created the file.
    QFile::remove(LogPath());
    // SQLite takes a file of zero bytes as a valid, empty database, so opening works but no table
    // is there to query.
    WriteBytes(LogPath(), QByteArray());
    Log log;
    log.Open(LogPath(), Log::Access::ReadOnly);
    QVERIFY(log.Days().isEmpty());
    QVERIFY(log.Summaries().isEmpty());
    QVERIFY(!log.Find(1));
    QCOMPARE(log.DayCsv(QDate(2026, 6, 13)), racelog::RecordsCsv({}));
    log.Close();
    // Reading must not create the tables: the file still has zero bytes.
    QCOMPARE(QFileInfo(LogPath()).size(), 0);
}

void TestRaceLog::recordOfEightBuoysUnder4kB()
{
    QFile::remove(LogPath());
    constexpr int kRecords = 500;
    qint64 empty = 0;
    {
        Log log;
        log.Open(LogPath(), Log::Access::ReadWrite);
        // The first record brings the tables and the course contents with it. Taking the size
        // after it leaves only the growth from further records in the figure.
        log.Add(racelog::MakeRecord(racelogtest::Result(8, 0), kNoon));
        log.Close();
        empty = QFileInfo(LogPath()).size();
        log.Open(LogPath(), Log::Access::ReadWrite);
        for (int i = 1; i <= kRecords; ++i) {
            // The length is different in every record, 1001 to 1500, so the inputs are not all
            // alike. The course stays the same and is not stored again.
            calc::ShownResult shown = racelogtest::Result(8, i % 360);
            shown.inputs.length = QString::number(1000 + i);
            log.Add(racelog::MakeRecord(shown, kNoon + i * 60000LL));
        }
    }
    // Closing folds the journal into the file.
    QVERIFY(!QFileInfo::exists(LogPath() + "-wal"));
    // The 500 records may add less than 500 * 4096 = 2,048,000 bytes together.
    const double perRecord = double(QFileInfo(LogPath()).size() - empty) / kRecords;
    qInfo("%.0f bytes per record of an 8-buoy course", perRecord);
    QVERIFY2(perRecord < 4096, qPrintable(QString::number(perRecord)));
}

QTEST_GUILESS_MAIN(TestRaceLog)
#include "tst_racelog.moc"
