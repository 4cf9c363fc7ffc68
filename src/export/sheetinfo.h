// What a written result says about its calculation beside the positions, and
// the results of one or many winds that the writers take.
#pragma once

#include "calc/grid.h"
#include "calc/inputcheck.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace exports {

struct SheetInfo {
    QString courseType;   // the installed course as chosen (the course choice's text)
    QString courseTitle;  // the course file's title line
    QString wind;         // the wind as typed, or a range "0 to 355 by 5"
    QString reference;    // the reference buoy's name
    QString length;       // the course length as typed
    int unit = 0;         // 0 meters, 1 nautical miles
    QString refLatitude;  // the reference position as typed
    QString refLongitude;
    int format = 0;  // position text format
    QDateTime time;  // when the result was made
};

// The facts of a result calculated from `texts`, the inputs as typed with
// their course: `courseType` is the course as chosen, `time` when the result
// was made.
SheetInfo MakeSheetInfo(const QString& courseType, const calc::InputSet& texts, const QDateTime& time);

// "M" or "NM", as the length label of the window names the unit.
QString UnitText(int unit);
// "DD.MM,MMM" or "DD.MM.SS,S".
QString FormatName(int format);
// "1852 M"
QString LengthWithUnit(const SheetInfo& info);

// The grid of one wind. `wind` is the wind as the range lists it (360 stays 360).
struct WindGrid {
    int wind = 0;
    calc::GridModel grid;
};

// "W045": the wind in three digits, as waypoint names carry it.
QString WindTag(int wind);

}  // namespace exports
