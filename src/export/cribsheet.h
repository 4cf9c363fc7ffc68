// The crib sheet: the positions of every buoy for every wind of a range, each
// row a calculation through calc::CalculateGrid, so digit for digit what
// Calculate shows for that wind.
//
// A sheet holds its inputs and winds, not its positions: a row is calculated
// when it is asked for, and the writers go through the rows one at a time, so
// that what a sheet takes in memory grows with one row (one wind for every
// buoy), not with the whole sheet.
#pragma once

#include "calc/calculation.h"
#include "export/sheetinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace exports {

// A crib sheet has at most this many rows.
inline constexpr int kMaxCribRows = 360;
// ... and at most this many positions (buoys times winds). Checked before a
// sheet is started, so that a course of many buoys with a wide range is
// refused at once rather than after minutes of work.
inline constexpr qint64 kMaxCribPositions = 5'000'000;

// The winds of a range From..To by Step: whole numbers, From and To 0..360,
// Step 1..90. A To below From wraps through 360 (350..10 by 5 gives 350, 355,
// 0, 5, 10); without wrapping a To of 360 stays 360. `error` is the message
// for a range refused, and then `winds` is empty.
struct WindRange {
    QList<int> winds;
    QString error;
    int from = 0, to = 0, step = 0;
    bool ok() const { return error.isEmpty(); }
    // "0 to 355 by 5"
    QString Text() const;
};
WindRange ParseWindRange(const QString& from, const QString& to, const QString& step);
// "FROM:TO:STEP", the command line's form.
WindRange ParseWindRange(const QString& text);

// The message refusing a sheet of `buoys` buoys and `winds` winds, which is
// more than kMaxCribPositions positions; empty when the sheet is allowed.
QString CribSizeError(qint64 buoys, qint64 winds);

// The shown texts of one wind's row, packed: the latitude and longitude of
// buoy b are texts 2b and 2b + 1.
class CribRow {
public:
    CribRow() = default;
    explicit CribRow(const WindGrid& grid);
    int Wind() const { return wind_; }
    int TextCount() const { return static_cast<int>(ends_.size()); }
    QString Text(int index) const;

private:
    int wind_ = 0;
    QByteArray utf8_;     // every text, one after the other
    QList<qint32> ends_;  // where each text ends in utf8_
};

class CribSheet {
public:
    CribSheet() = default;
    // A sheet of every wind of `winds` with the other inputs of `base`, whose
    // course must outlive the sheet. Throws ExportError (CribSizeError) for a
    // sheet too large, and as calc::CalculateGrid does for the first wind.
    CribSheet(const calc::CalcInput& base, const QList<int>& winds);

    const QStringList& BuoyNames() const { return buoyNames_; }  // in the course file's order
    const QList<int>& Winds() const { return winds_; }           // in the range's order
    int RowCount() const { return static_cast<int>(winds_.size()); }
    // The grid of row `row`'s wind, calculated now. Throws as
    // calc::CalculateGrid does.
    WindGrid Grid(int row) const;
    CribRow Row(int row) const { return CribRow(Grid(row)); }

private:
    calc::CalcInput input_;
    QList<int> winds_;
    QStringList buoyNames_;
};

// The sheet of `winds` for `base` (see CribSheet's constructor).
inline CribSheet MakeCribSheet(const calc::CalcInput& base, const QList<int>& winds)
{
    return CribSheet(base, winds);
}

// CSV (RFC 4180, UTF-8, CR LF): "Wind", then "<buoy> Lattitude" and
// "<buoy> Longtitude" per buoy; a row per wind with the texts as shown.
// Written into `out` a row at a time; it stops at the first write that
// fails. Throws as CribSheet::Grid does, with what came before written.
void WriteCribSheetCsv(const CribSheet& crib, QIODevice& out);
// The same as bytes.
QByteArray CribSheetCsv(const CribSheet& crib);

}  // namespace exports
