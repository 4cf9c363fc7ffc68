// The crib sheet: the positions of every buoy for every wind of a range, each
// row a calculation through calc::CalculateGrid, so digit for digit what
// Calculate shows for that wind.
#pragma once

#include "calc/calculation.h"
#include "export/sheetinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace exports {

// A crib sheet has at most this many rows.
inline constexpr int kMaxCribRows = 360;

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

struct CribSheet {
    QStringList buoyNames;  // in the course file's order
    QList<WindGrid> rows;   // one per wind, in the range's order
};

// Every wind of `winds` with the other inputs of `base`. Throws as
// calc::CalculateGrid does.
CribSheet MakeCribSheet(const calc::CalcInput& base, const QList<int>& winds);

// CSV (RFC 4180, UTF-8, CR LF): "Wind", then "<buoy> Lattitude" and
// "<buoy> Longtitude" per buoy; a row per wind with the texts as shown.
QByteArray CribSheetCsv(const CribSheet& crib);

}  // namespace exports
