/*
 * Stores shown results as records in one SQLite file and reads them back as summaries, full
 * records or CSV text. A caller builds a Record with MakeRecord, opens the log, and then adds or
 * queries. Open creates a missing log, and in write mode moves a damaged one aside and starts
 * another. Course texts live in a table of their own and are shared by records with the same text,
 * so writing a record and deleting old ones each touch both tables in one transaction. Database
 * errors travel internally as SqlFailure and become LogError, with the file's path, before they
 * reach the caller.
 */
#include "racelog/log.h"

#include "export/positionfiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace racelog {

namespace {

// SQLite's primary result codes that mean the file itself is damaged.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// A failed statement, with SQLite's code; turned into a LogError naming the
// file where it leaves this file.
struct SqlFailure {
    QSqlError error;

    // The driver's own message can be empty; Qt's general text then keeps the reason from being
    // blank.
    QString Reason() const { return error.databaseText().isEmpty() ? error.text() : error.databaseText(); }
    // SQLite's extended codes carry the primary code in their low byte, so 267 (256 + 11) is
    // masked to 11 and still counts as damage. An empty or non-numeric code becomes 0, which is
    // not damage.
    bool IsDamage() const
    {
        const int code = error.nativeErrorCode().toInt() & 0xff;
        return code == kSqliteCorrupt || code == kSqliteNotADatabase;
    }
};

// A file that opens but is no race log or fails its check.
struct Damage {
    QString reason;
};

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Every origin but Undo yields "Calculate", Origin::None included, which is why Add must refuse
// None beforehand. The table's CHECK accepts just these two spellings, and the readers compare
// against "Undo".
const char* OriginName(Origin origin)
{
    return origin == Origin::Undo ? "Undo" : "Calculate";
}

// CourseId hashes this exact text. A different JSON layout would give known courses new hashes and
// store them a second time.
QString LinesJson(const QStringList& lines)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(lines)).toJson(QJsonDocument::Compact));
}

QString GridJson(const calc::GridModel& grid)
{
    QJsonArray rows;
    // Starts at row 0, so the title row is stored too; JsonGrid restores it at the same index.
    for (int r = 0; r < grid.RowCount(); ++r)
        rows.append(QJsonArray{grid.Cell(0, r), grid.Cell(1, r), grid.Cell(2, r)});
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

// `ok` is only ever cleared here, never set, so one flag can be passed through several parses and
// checked once at the end. Text that is no JSON array clears it and yields an empty array.
QJsonArray ParseArray(const QString& json, bool& ok)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    ok = ok && doc.isArray();
    return doc.array();
}

QStringList JsonLines(const QString& json, bool& ok)
{
    QStringList lines;
    for (const QJsonValue& v : ParseArray(json, ok)) {
        // A value that is no string still adds an empty line, so the list keeps its length while
        // the flag reports the damage.
        ok = ok && v.isString();
        lines << v.toString();
    }
    return lines;
}

calc::GridModel JsonGrid(const QString& json, bool& ok)
{
    const QJsonArray rows = ParseArray(json, ok);
    calc::GridModel grid;
    grid.SetRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        // A row that is no array converts to an empty one, so its size of 0 fails this test as
        // well. The loop below is bounded by both sizes and stays within the grid even for a row
        // that is too long.
        ok = ok && cells.size() == calc::GridModel::kColumns;
        for (int c = 0; c < calc::GridModel::kColumns && c < cells.size(); ++c)
            grid.SetCell(c, r, cells[c].toString());
    }
    return grid;
}

// CreateOrMigrate splits this text at every semicolon, so no statement may contain one inside
// itself. `day` is in ISO form because its text order is then also its date order, which the
// sorting in Days and the comparison in DeleteBefore rely on.
const char kSchema[] =
    "CREATE TABLE course_text ("
    "  id INTEGER PRIMARY KEY,"
    "  sha256 BLOB NOT NULL UNIQUE,"  // of header || points, as stored
    "  header TEXT NOT NULL,"         // JSON array of the header lines
    "  points TEXT NOT NULL);"        // JSON array of the point lines
    "CREATE TABLE record ("
    "  id INTEGER PRIMARY KEY,"
    "  utc_ms INTEGER NOT NULL,"      // when recorded
    "  utc_offset INTEGER NOT NULL,"  // of the local time, seconds
    "  day TEXT NOT NULL,"            // local date, YYYY-MM-DD
    "  calculated_ms INTEGER,"        // of the calculation shown (Undo: the earlier one)
    "  origin TEXT NOT NULL CHECK (origin IN ('Calculate', 'Undo')),"
    "  wind TEXT NOT NULL, course TEXT NOT NULL, course_path TEXT NOT NULL,"
    "  course_id INTEGER NOT NULL REFERENCES course_text(id),"
    "  reference TEXT NOT NULL, length TEXT NOT NULL, unit INTEGER NOT NULL, format INTEGER NOT NULL,"
    "  latitude TEXT NOT NULL, longitude TEXT NOT NULL,"
    "  gps_source TEXT NOT NULL,"  // empty: the position was typed
    "  buoys INTEGER NOT NULL,"
    "  grid TEXT NOT NULL);"  // JSON array of rows of 3 texts, titles first
    "CREATE INDEX record_day ON record(day, utc_ms);"
    "CREATE INDEX record_time ON record(utc_ms);";

// ReadSummary fetches these columns by position, so a change of order here needs the same change
// there. The trailing space separates the table name from the WHERE or ORDER BY that callers
// append.
const char kSummaryColumns[] =
    "SELECT id, utc_ms, utc_offset, origin, course, wind, reference, length, unit, buoys FROM record ";
// ReadRecord depends on this order: positions 0 to 16 come from the record, 17 and 18 are the
// course's header and points.
const char kRecordColumns[] =
    "SELECT r.id, r.utc_ms, r.utc_offset, r.calculated_ms, r.origin, r.wind, r.course, r.course_path, r.reference,"
    " r.length, r.unit, r.format, r.latitude, r.longitude, r.gps_source, r.grid, r.buoys, c.header, c.points"
    " FROM record r JOIN course_text c ON c.id = r.course_id ";

// Qt keeps connection names for the whole process, and adding a name twice replaces the earlier
// connection. Counting up gives each Connect a name of its own, even with several logs open.
std::atomic<int> g_connections{0};

}  // namespace

QString LogFilePath(const QString& programDir)
{
    return QDir(programDir).filePath(kLogFileName);
}

QDateTime Record::Utc() const
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
}
// Uses the offset stored with the record, not the machine's present zone, so a record keeps its
// local time after a journey or a clock change.
QDateTime Record::LocalTime() const
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, utcOffset);
}
// The date at the recording place, which can differ from the UTC date: 23:30 UTC with an offset of
// 7200 seconds is 01:30 on the following day.
QDate Record::LocalDay() const
{
    return LocalTime().date();
}

Record MakeRecord(const calc::ShownResult& result, qint64 utcMs)
{
    Record r;
    r.origin = result.origin;
    r.utcMs = utcMs;
    // Asks for the offset in force at `utcMs` itself, so summer time is judged for that moment and
    // not for the time of the call.
    r.utcOffset = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
    r.calculatedAt = result.calculatedAt;
    r.inputs = result.inputs;
    r.coursePath = result.coursePath;
    r.courseHeader = result.courseHeader;
    r.coursePoints = result.coursePoints;
    r.distanceUnit = result.distanceUnit;
    r.positionFormat = result.positionFormat;
    r.referenceFromGps = result.referenceFromGps;
    r.grid = result.grid;
    return r;
}

// Writes one line per grid row after the titles and repeats the record's own fields on each. A
// record whose grid has only its title row, or none, therefore leaves no line at all.
QByteArray RecordsCsv(const QList<Record>& records)
{
    const auto line = [](const QStringList& fields) { return exports::CsvLine(fields); };
    QString out =
        line({"Record", "Local time", "UTC", "Origin", "Course", "Course file", "Wind", "Reference", "Length", "Unit",
              "Format", "Reference latitude", "Reference longitude", "GPS source", "Buoy", "Latitude", "Longitude"});
    for (const Record& r : records) {
        const QStringList head{QString::number(r.id),
                               r.LocalTime().toString(Qt::ISODate),
                               r.Utc().toString(Qt::ISODate),
                               QString::fromLatin1(OriginName(r.origin)),
                               r.inputs.course,
                               r.coursePath,
                               r.inputs.wind,
                               r.inputs.reference,
                               r.inputs.length,
                               r.distanceUnit == 1 ? QStringLiteral("nm") : QStringLiteral("m"),
                               r.positionFormat == 1 ? QStringLiteral("dms") : QStringLiteral("ddm"),
                               r.inputs.latitude,
                               r.inputs.longitude,
                               r.referenceFromGps};
        // Row 0 holds the column titles, so the data begins at row 1.
        for (int row = 1; row < r.grid.RowCount(); ++row)
            out += line(head + QStringList{r.grid.Cell(0, row), r.grid.Cell(1, row), r.grid.Cell(2, row)});
    }
    return out.toUtf8();
}

// ---------------------------------------------------------------------------

struct Log::Impl {
    QString connection;  // empty while closed
    // Set when the caller asked for it, and also when Open falls back because the file has a newer
    // schema.
    bool readOnly = false;
    bool empty = false;  // read-only, and no writer has made its tables yet

    // The `false` keeps Qt from opening the connection during the lookup; opening is left to
    // Connect alone.
    QSqlDatabase Db() const { return QSqlDatabase::database(connection, false); }

    // Runs one statement with its bound values; throws SqlFailure.
    QSqlQuery Run(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q(Db());
        // Results are read once from front to back, so Qt need not keep the rows already passed.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw SqlFailure{q.lastError()};
        // Values bind by position: their order must be that of the question marks in the
        // statement.
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw SqlFailure{q.lastError()};
        return q;
    }
    // Returns the first column of the first row, or an invalid QVariant when there is no row.
    // CourseId uses that difference to tell a missing course from a found one.
    QVariant Value(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q = Run(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    void Connect(const QString& path, bool asReadOnly)
    {
        // The name is set before anything below can fail, so that Disconnect can find and remove a
        // connection that was only half set up.
        connection = QStringLiteral("racelog-%1").arg(++g_connections);
        readOnly = asReadOnly;
        empty = false;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!db.isValid())
            throw LogError(Native(path) +
                           QStringLiteral(": Qt's SQLite driver is missing (Debian: libqt6sql6-sqlite)"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(kBusyTimeoutMs)
                                 .arg(asReadOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        if (!db.open())
            throw SqlFailure{db.lastError()};
    }

    // Does nothing when already closed, so error paths may call it freely. The handle from Db() is
    // a temporary that is gone by the end of its statement; removeDatabase needs that, as Qt warns
    // when a connection is removed while still in use.
    void Disconnect()
    {
        if (connection.isEmpty())
            return;
        Db().close();
        QSqlDatabase::removeDatabase(connection);
        connection.clear();
    }

    // Takes the write lock at once, so that a busy log waits here, in the
    // busy timeout, rather than failing at the first write.
    void Begin() const { Run(QStringLiteral("BEGIN IMMEDIATE")); }
    void Rollback() const
    {
        // Callers are about to rethrow the failure that brought them here; an exception leaving
        // this method would take its place and hide the real reason.
        try {
            Run(QStringLiteral("ROLLBACK"));
        } catch (const SqlFailure&) {
            // SQLite rolls back by itself after some failures.
        }
    }

    // Tables and version number are committed together, so another program sees either an
    // untouched file or a finished one.
    void CreateOrMigrate() const
    {
        Begin();
        try {
            // Read again under the lock: another program may have created it.
            if (Value(QStringLiteral("PRAGMA user_version")).toInt() == 0) {
                // The driver prepares one statement at a time, hence the split. The schema ends in
                // a semicolon, and the empty piece after it is dropped.
                for (const QString& statement :
                     QString::fromLatin1(kSchema).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    Run(statement);
                Run(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            }
            Run(QStringLiteral("COMMIT"));
        } catch (const SqlFailure&) {
            Rollback();
            throw;
        }
    }

    // Finds the row with this course text or inserts it, and returns its id. It must run inside
    // the transaction begun by Add: the write lock keeps another program from inserting the same
    // text between the lookup and the insert, which the UNIQUE hash would reject.
    qint64 CourseId(const Record& r) const
    {
        const QString header = LinesJson(r.courseHeader);
        const QString points = LinesJson(r.coursePoints);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(header.toUtf8());
        // Compact JSON writes line breaks inside strings as escapes, so a raw newline occurs only
        // here and marks clearly where the header ends and the points begin.
        hash.addData(QByteArrayView("\n", 1));
        hash.addData(points.toUtf8());
        const QByteArray sha = hash.result();
        const QVariant id = Value(QStringLiteral("SELECT id FROM course_text WHERE sha256 = ?"), {sha});
        if (id.isValid())
            return id.toLongLong();
        return Run(QStringLiteral("INSERT INTO course_text (sha256, header, points) VALUES (?, ?, ?)"),
                   {sha, header, points})
            .lastInsertId()
            .toLongLong();
    }
};

Log::Log() : d_(new Impl) {}

Log::~Log()
{
    Close();
    delete d_;
}

bool Log::IsOpen() const
{
    return !d_->connection.isEmpty();
}
bool Log::IsReadOnly() const
{
    return d_->readOnly;
}
void Log::Close()
{
    d_->Disconnect();
}

// Yields the path with ".broken-" and the ISO date; if that is taken, "-2" is added, then "-3" and
// so on. A name also counts as taken when only a "-wal" or "-shm" file of it exists, since SQLite
// would pair that leftover with the database moved there.
QString Log::MovedAsideName(const QString& path, QDate date)
{
    const QString base = path + QStringLiteral(".broken-") + date.toString(Qt::ISODate);
    const auto taken = [](const QString& name) {
        return QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal")) ||
               QFileInfo::exists(name + QStringLiteral("-shm"));
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// Closes the log held so far first, so a failed Open leaves this object closed. Read-only access
// neither creates nor moves a file; it reports the problem as a LogError.
void Log::Open(const QString& path, Access access)
{
    Close();
    path_ = path;
    // Cleared before the loop and not within it, so that the notice set by MoveAside survives the
    // second round.
    notice_.clear();
    if (access == Access::ReadOnly && !QFileInfo(path).isFile())
        throw LogError(Native(path) + QStringLiteral(": there is no race log"));

    // Runs at most twice. Damage in round 0 moves the file aside, and round 1 then finds no file
    // and creates one; a failure in round 1 is thrown, so the loop cannot go on moving files.
    for (int attempt = 0;; ++attempt) {
        if (access == Access::ReadWrite && !QFileInfo::exists(path))
            CreateFresh();
        try {
            d_->Connect(path, access == Access::ReadOnly);
            // SQLite does not read the file until the first query, so a file that is no database
            // usually shows itself here and not in Connect.
            const int version = d_->Value(QStringLiteral("PRAGMA user_version")).toInt();
            // This returns before the integrity check and the mode changes, so a file with a newer
            // schema is never written to. The connection was opened for writing and has to be
            // replaced by a read-only one.
            if (version > kSchemaVersion) {
                if (access == Access::ReadWrite) {
                    d_->Disconnect();
                    d_->Connect(path, true);
                    notice_ = QStringLiteral(
                                  "The race log %1 was written by a newer version of the program (schema %2); "
                                  "it is opened read-only and nothing is added to it.")
                                  .arg(Native(path))
                                  .arg(version);
                }
                return;
            }
            // A database without any tables also reports version 0 and is accepted; it gets its
            // tables further down. Version 0 with tables present means the file belongs to
            // something else.
            if (version == 0 && d_->Value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0)
                throw Damage{QStringLiteral("a database, but not a race log")};
            if (access == Access::ReadOnly) {
                // A writer stopped before it made the tables: no records.
                d_->empty = version == 0;
                return;
            }
            // A sound file gives the single row "ok"; otherwise the first row describes a fault,
            // and that text becomes the reason shown to the user.
            const QString check = d_->Value(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok"))
                throw Damage{check};
            // Changing the mode takes the whole file; a new log is in WAL mode already.
            if (d_->Value(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("wal"))
                d_->Run(QStringLiteral("PRAGMA journal_mode = WAL"));
            // Every commit reaches the disk before the record counts as written.
            d_->Run(QStringLiteral("PRAGMA synchronous = FULL"));
            // A log from CreateFresh already has its version. This serves an existing file that
            // has no tables yet.
            if (version < kSchemaVersion)
                d_->CreateOrMigrate();
            return;
        } catch (const SqlFailure& failure) {
            // The connection must be closed before MoveAside renames the file. Failures other than
            // damage, such as a log locked beyond the timeout or a missing permission, are thrown
            // and leave the file where it is.
            d_->Disconnect();
            if (access == Access::ReadOnly || !failure.IsDamage() || attempt > 0)
                throw LogError(Native(path) + QStringLiteral(": ") + failure.Reason());
            MoveAside(failure.Reason());
        } catch (const Damage& damage) {
            d_->Disconnect();
            if (access == Access::ReadOnly || attempt > 0)
                throw LogError(Native(path) + QStringLiteral(": ") + damage.reason);
            MoveAside(damage.reason);
        } catch (...) {
            // Takes in the LogError for a missing driver: the connection name is already
            // registered by then and has to be removed.
            d_->Disconnect();
            throw;
        }
    }
}

void Log::CreateFresh()
{
    // Made whole under a name of its own and then linked into place, so that
    // another program opening the log at the same moment never sees it half
    // made (and takes it for a damaged one).
    static std::atomic<int> serial{0};
    // Process id and serial keep programs, and logs within one program, apart: process 4711 making
    // its first log uses the suffix ".new-4711-1".
    const QString temporary =
        path_ + QStringLiteral(".new-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    const auto removeTemporary = [&] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(temporary + QLatin1String(suffix));
    };
    // Clears leftovers of an earlier process that had the same id and stopped halfway.
    removeTemporary();
    Impl fresh;
    try {
        fresh.Connect(temporary, false);
        fresh.Run(QStringLiteral("PRAGMA journal_mode = WAL"));
        fresh.CreateOrMigrate();
        // Closing the last connection makes SQLite write the WAL back into the main file. Only
        // after that does the one file linked below hold the whole log.
        fresh.Disconnect();
    } catch (const SqlFailure& failure) {
        fresh.Disconnect();
        removeTemporary();
        throw LogError(Native(path_) + QStringLiteral(": ") + failure.Reason());
    } catch (...) {
        fresh.Disconnect();
        removeTemporary();
        throw;
    }
    const QByteArray from = QFile::encodeName(temporary), to = QFile::encodeName(path_);
    // link() never replaces an existing file. EEXIST means another program put its log there
    // first; that one is kept and this one is discarded.
    if (::link(from.constData(), to.constData()) != 0 && errno != EEXIST) {
        // File systems without hard links (FAT on a memory stick).
        const int linkError = errno;
        // QFile::rename does not overwrite either, so its failure is harmless if the log has
        // appeared meanwhile. The error number was saved beforehand because these calls may change
        // errno.
        if (!QFile::rename(temporary, path_) && !QFileInfo::exists(path_)) {
            removeTemporary();
            throw LogError(Native(path_) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(linkError)));
        }
    }
    // After a link the file has two names, and removing the temporary one leaves the log in place.
    removeTemporary();
}

void Log::MoveAside(const QString& reason)
{
    const QString target = MovedAsideName(path_, QDate::currentDate());
    if (!QFile::rename(path_, target))
        throw LogError(QStringLiteral("The race log %1 is damaged (%2) and cannot be moved aside to %3")
                           .arg(Native(path_), reason, Native(target)));
    // The side files must go along. A "-wal" left behind would lie beside the new log of the same
    // name, and the moved file would lose the commits that were still only in its WAL.
    for (const char* suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(path_ + QLatin1String(suffix)))
            QFile::rename(path_ + QLatin1String(suffix), target + QLatin1String(suffix));
    notice_ = QStringLiteral("The race log %1 was damaged (%2); it was moved to %3 and a new log started.")
                  .arg(Native(path_), reason, Native(target));
}

// Writes the record and, if new, its course text in one transaction, and returns the new id. After
// a failure neither of them remains.
qint64 Log::Add(const Record& r)
{
    if (!IsOpen())
        throw LogError(Native(path_) + QStringLiteral(": the race log is not open"));
    if (d_->readOnly)
        throw LogError(Native(path_) + QStringLiteral(": the race log is read-only"));
    if (r.origin == Origin::None)
        throw LogError(Native(path_) + QStringLiteral(": no result to record"));
    try {
        // Stands outside the inner try: when Begin fails there is no transaction to roll back.
        d_->Begin();
        try {
            const qint64 courseId = d_->CourseId(r);
            // A null QString binds as NULL; the log keeps it as an empty text.
            const qint64 id =
                d_->Run(
                      QStringLiteral("INSERT INTO record (utc_ms, utc_offset, day, calculated_ms, origin, wind, course,"
                                     " course_path, course_id, reference, length, unit, format, latitude, longitude,"
                                     " gps_source, buoys, grid) VALUES (?, ?, ?, ?, ?, coalesce(?, ''), coalesce(?, "
                                     "''), coalesce(?, ''), ?,"
                                     " coalesce(?, ''), coalesce(?, ''), ?, ?, coalesce(?, ''), coalesce(?, ''),"
                                     " coalesce(?, ''), ?, ?)"),
                      {r.utcMs, r.utcOffset, r.LocalDay().toString(Qt::ISODate),
                       r.calculatedAt.isValid() ? QVariant(r.calculatedAt.toMSecsSinceEpoch()) : QVariant(),
                       QString::fromLatin1(OriginName(r.origin)), r.inputs.wind, r.inputs.course, r.coursePath,
                       courseId, r.inputs.reference, r.inputs.length, r.distanceUnit, r.positionFormat,
                       r.inputs.latitude, r.inputs.longitude, r.referenceFromGps, r.BuoyCount(), GridJson(r.grid)})
                    .lastInsertId()
                    .toLongLong();
            // The commit is inside the try as well, so a failing one is rolled back, and the id is
            // returned only once the record is stored.
            d_->Run(QStringLiteral("COMMIT"));
            return id;
        } catch (const SqlFailure&) {
            d_->Rollback();
            throw;
        }
    } catch (const SqlFailure& failure) {
        throw LogError(Native(path_) + QStringLiteral(": ") + failure.Reason());
    }
}

namespace {

Summary ReadSummary(const QSqlQuery& q)
{
    Summary s;
    s.id = q.value(0).toLongLong();
    // Combines the stored UTC time and offset in the same way as Record::LocalTime.
    s.localTime = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), Qt::OffsetFromUTC, q.value(2).toInt());
    s.origin = q.value(3).toString() == QLatin1String("Undo") ? Origin::Undo : Origin::Calculate;
    s.course = q.value(4).toString();
    s.wind = q.value(5).toString();
    s.reference = q.value(6).toString();
    s.length = q.value(7).toString();
    s.distanceUnit = q.value(8).toInt();
    s.buoys = q.value(9).toInt();
    return s;
}

// Throws LogError for contents this version cannot read.
Record ReadRecord(const QSqlQuery& q, const QString& path)
{
    Record r;
    r.id = q.value(0).toLongLong();
    r.utcMs = q.value(1).toLongLong();
    r.utcOffset = q.value(2).toInt();
    // NULL stands for a result without a valid calculation time; reading it as a number would give
    // 0, the start of 1970.
    if (!q.value(3).isNull())
        r.calculatedAt = QDateTime::fromMSecsSinceEpoch(q.value(3).toLongLong(), Qt::UTC);
    r.origin = q.value(4).toString() == QLatin1String("Undo") ? Origin::Undo : Origin::Calculate;
    r.inputs.wind = q.value(5).toString();
    r.inputs.course = q.value(6).toString();
    r.coursePath = q.value(7).toString();
    r.inputs.reference = q.value(8).toString();
    r.inputs.length = q.value(9).toString();
    r.distanceUnit = q.value(10).toInt();
    r.positionFormat = q.value(11).toInt();
    r.inputs.latitude = q.value(12).toString();
    r.inputs.longitude = q.value(13).toString();
    r.referenceFromGps = q.value(14).toString();
    // Collects the outcome of all the parsing below, so the record is either returned whole or
    // refused.
    bool ok = true;
    r.grid = JsonGrid(q.value(15).toString(), ok);
    // Add stored this count next to the grid. Comparing the two catches a grid that is still valid
    // JSON but no longer has the right rows.
    ok = ok && r.BuoyCount() == q.value(16).toInt();
    r.courseHeader = JsonLines(q.value(17).toString(), ok);
    r.coursePoints = JsonLines(q.value(18).toString(), ok);
    if (!ok)
        throw LogError(Native(path) + QStringLiteral(": record %1 is damaged").arg(r.id));
    return r;
}

}  // namespace

// Common frame of the queries: refuses a closed log, answers for a log without tables, and
// translates database failures. A LogError thrown by `body`, as ReadRecord does for a damaged
// record, passes through unchanged.
template <class F>
static auto Reading(const QString& path, bool open, bool empty, F&& body)
{
    if (!open)
        throw LogError(Native(path) + QStringLiteral(": the race log is not open"));
    // The tables do not exist, so any query would fail. The default value of the body's result
    // stands in: an empty list, no record, or 0.
    if (empty)
        return decltype(body()){};
    try {
        return body();
    } catch (const SqlFailure& failure) {
        throw LogError(Native(path) + QStringLiteral(": ") + failure.Reason());
    }
}

QList<QDate> Log::Days() const
{
    return Reading(path_, IsOpen(), d_->empty, [&] {
        QList<QDate> days;
        QSqlQuery q = d_->Run(QStringLiteral("SELECT DISTINCT day FROM record ORDER BY day DESC"));
        while (q.next())
            days << QDate::fromString(q.value(0).toString(), Qt::ISODate);
        return days;
    });
}

QList<Summary> Log::Summaries() const
{
    return Reading(path_, IsOpen(), d_->empty, [&] {
        QList<Summary> list;
        // The id settles the order of records made in the same millisecond, so the list comes out
        // the same each time.
        QSqlQuery q = d_->Run(QString::fromLatin1(kSummaryColumns) + QStringLiteral("ORDER BY utc_ms DESC, id DESC"));
        while (q.next())
            list << ReadSummary(q);
        return list;
    });
}

// `day` is compared with the local date stored at recording, not with the UTC date.
QList<Summary> Log::Summaries(QDate day) const
{
    return Reading(path_, IsOpen(), d_->empty, [&] {
        QList<Summary> list;
        QSqlQuery q = d_->Run(
            QString::fromLatin1(kSummaryColumns) + QStringLiteral("WHERE day = ? ORDER BY utc_ms DESC, id DESC"),
            {day.toString(Qt::ISODate)});
        while (q.next())
            list << ReadSummary(q);
        return list;
    });
}

std::optional<Record> Log::Find(qint64 id) const
{
    // The return type is spelled out because the body returns both nullopt and a Record, from
    // which no common type can be deduced.
    return Reading(path_, IsOpen(), d_->empty, [&]() -> std::optional<Record> {
        QSqlQuery q = d_->Run(QString::fromLatin1(kRecordColumns) + QStringLiteral("WHERE r.id = ?"), {id});
        if (!q.next())
            return std::nullopt;
        return ReadRecord(q, path_);
    });
}

// Oldest first, the reverse of Summaries. One damaged record makes the whole call throw, with no
// partial list.
QList<Record> Log::DayRecords(QDate day) const
{
    return Reading(path_, IsOpen(), d_->empty, [&] {
        QList<Record> list;
        QSqlQuery q =
            d_->Run(QString::fromLatin1(kRecordColumns) + QStringLiteral("WHERE r.day = ? ORDER BY r.utc_ms, r.id"),
                    {day.toString(Qt::ISODate)});
        while (q.next())
            list << ReadRecord(q, path_);
        return list;
    });
}

// Removes the records of days before `day`, while `day` itself stays. The result counts records
// only, not the course texts removed with them.
int Log::DeleteBefore(QDate day)
{
    if (d_->readOnly)
        throw LogError(Native(path_) + QStringLiteral(": the race log is read-only"));
    return Reading(path_, IsOpen(), d_->empty, [&] {
        d_->Begin();
        try {
            const int count = d_->Run(QStringLiteral("DELETE FROM record WHERE day < ?"), {day.toString(Qt::ISODate)})
                                  .numRowsAffected();
            // Must follow the deletion above, as it removes the courses that no remaining record
            // refers to. NOT IN works here because course_id is never NULL; a single NULL in the
            // subquery would keep every row.
            d_->Run(QStringLiteral("DELETE FROM course_text WHERE id NOT IN (SELECT course_id FROM record)"));
            d_->Run(QStringLiteral("COMMIT"));
            return count;
        } catch (const SqlFailure&) {
            d_->Rollback();
            throw;
        }
    });
}

}  // namespace racelog
