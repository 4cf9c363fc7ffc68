// The race log: every result the main window showed after Calculate or Undo,
// kept in one SQLite file beside "Setup.dat" (kLogFileName), so that the
// positions laid at any moment of a race day can be shown again later.
//
// A record holds the time (UTC, and the local time by its offset from UTC),
// the six input texts as typed, the course file's path and its contents
// (so the record stays readable after the file changes), the length's unit,
// the position format, the GPS source of the reference position, and the
// grid as shown. Course contents are stored once per distinct contents
// (keyed by their SHA-256) and referenced by the records.
//
// The file is written one transaction per record in WAL mode with full
// syncing, so a killed program leaves every committed record and no half
// one. Its schema version is PRAGMA user_version (kSchemaVersion); a later
// version migrates from it. A file that is not a database or fails its
// check is moved aside whole (never deleted) and a new log started; a log
// of a newer version is opened read-only.
//
// A Log is one connection: use it on the thread that opened it only.
#pragma once

#include "calc/grid.h"
#include "calc/shownresult.h"
#include "calc/undo.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace racelog {

inline const QString kLogFileName = QStringLiteral("racelog.db");
constexpr int kSchemaVersion = 1;
// How long a write waits for another program that holds the log.
constexpr int kBusyTimeoutMs = 2000;

// The log's file in a program directory.
QString LogFilePath(const QString& programDir);

// A log that cannot be opened, read or written; the text names the file
// and the reason.
class LogError : public plat::Error {
public:
    using Error::Error;
};

using Origin = calc::ShownResult::Origin;

// One record of the log.
struct Record {
    qint64 id = 0;  // given by the log; 0 before it is added
    Origin origin = Origin::Calculate;
    qint64 utcMs = 0;        // when it was recorded, ms since 1970 UTC
    int utcOffset = 0;       // of the local time then, seconds east of UTC
    QDateTime calculatedAt;  // UTC, of the calculation shown; invalid when unknown

    calc::InputTexts inputs;  // wind, course name, reference, length, latitude, longitude
    QString coursePath;
    QStringList courseHeader;
    QStringList coursePoints;
    int distanceUnit = 0;      // 0 metres, 1 nautical miles
    int positionFormat = 0;    // 0 "DD.MM,MMM", 1 "DD.MM.SS,S"
    QString referenceFromGps;  // empty: typed

    calc::GridModel grid;  // row 0 the titles, row k buoy k

    QDateTime Utc() const;
    QDateTime LocalTime() const;  // with its offset from UTC
    QDate LocalDay() const;
    int BuoyCount() const { return grid.RowCount() - 1; }
};

// The record of a shown result at `utcMs`; cheap (the texts are shared).
// A result that is not shown gives a record with origin None, which the log
// refuses.
Record MakeRecord(const calc::ShownResult& result, qint64 utcMs);

// What the log's list shows of a record.
struct Summary {
    qint64 id = 0;
    QDateTime localTime;  // with its offset from UTC
    Origin origin = Origin::Calculate;
    QString course, wind, reference, length;
    int distanceUnit = 0;
    int buoys = 0;
};

// The records as CSV, UTF-8 with CR LF line ends and RFC 4180 quoting: a
// header row, then one line per buoy per record in the given order, with the
// columns
//   Record       the record's number in the log
//   Local time   ISO 8601 with the offset, "2026-06-13T14:05:03+02:00"
//   UTC          ISO 8601, "2026-06-13T12:05:03Z"
//   Origin       Calculate or Undo
//   Course, Course file, Wind, Reference, Length   as typed / as stored
//   Unit         m or nm
//   Format       ddm or dms (the position format)
//   Reference latitude, Reference longitude        as typed
//   GPS source   empty when the position was typed
//   Buoy, Latitude, Longitude                      the grid's row as shown
QByteArray RecordsCsv(const QList<Record>& records);

class Log {
public:
    enum class Access { ReadWrite, ReadOnly };

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Opens the log at `path`.
    // ReadWrite: creates it when missing; checks it (PRAGMA quick_check); a
    // file that is not a database, not a race log, or fails the check is
    // moved aside with its -wal and -shm files (MovedAsideName) and a new log
    // started; a log of a newer schema version is opened read-only. Notice()
    // then says so.
    // ReadOnly: opens an existing log without changing it.
    // Throws LogError when it cannot be opened; the Log stays closed then.
    void Open(const QString& path, Access access);
    void Close();
    bool IsOpen() const;
    bool IsReadOnly() const;
    const QString& Path() const { return path_; }
    // What Open did that the user should be told; empty when nothing.
    const QString& Notice() const { return notice_; }

    // Adds a record in one transaction and returns its id. Throws LogError
    // (a full disk, a read-only log, another program holding the log longer
    // than kBusyTimeoutMs); nothing of the record is kept then.
    qint64 Add(const Record& record);

    // The local days that have records, newest first.
    QList<QDate> Days() const;
    // The summaries of every record, or of one local day, newest first.
    QList<Summary> Summaries() const;
    QList<Summary> Summaries(QDate day) const;
    // One record in full; nullopt when there is none of that id.
    std::optional<Record> Find(qint64 id) const;
    // The records of a local day in full, oldest first.
    QList<Record> DayRecords(QDate day) const;
    QByteArray DayCsv(QDate day) const { return RecordsCsv(DayRecords(day)); }
    // Deletes every record of a local day before `day`, in one transaction,
    // and the course contents no record refers to any more. Returns how many
    // records went. Throws LogError; nothing is deleted then.
    int DeleteBefore(QDate day);

    // The name a damaged log at `path` is moved to on `date`: path plus
    // ".broken-YYYY-MM-DD", then "-2", "-3"... when that name (or its -wal or
    // -shm file) is taken.
    static QString MovedAsideName(const QString& path, QDate date);

private:
    void CreateFresh();
    void MoveAside(const QString& reason);

    struct Impl;
    Impl* d_;
    QString path_;
    QString notice_;
};

}  // namespace racelog
