// The buoy position calculation: from the loaded course and the inputs to
// the grid of buoy names and positions. One code path for the main window
// and the command-line tool.
//
// Road of one buoy: plane vector from the reference buoy -> distance and
// plane bearing (VectorToPolar); + wind -> compass bearing; -> east and north
// plane components (PolarToOffsets), times the course length in nautical
// miles times 0.01; north nautical miles are minutes of latitude, east ones
// become minutes of longitude with LongitudeFactor at the reference latitude.
#pragma once

#include "calc/grid.h"
#include "course/course.h"
#include "geo/real48.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace calc {

struct CalcInput {
    const course::CourseData* course = nullptr;  // a loaded course
    int wind = 0;                                // 0..360, 360 counts as 0
    QString reference;                           // a buoy name (first match is the reference)
    QStringList buoyNames;                       // the reference choice's items, in file order
    geo::Real48 lengthNM;                        // course length in nautical miles
    geo::Real48 refLatitude;                     // signed degrees
    geo::Real48 refLongitude;                    // signed degrees
    int format = 0;                              // position text format
};

// Scratch-list steps, in the order they run (each list entry is a Real48
// written with plat::FloatToStr and read back into a Real48).
// Fills `polarList` with distance and compass bearing per buoy.
// Throws plat::ListError when no point record carries the reference name.
void ComputeBearings(const CalcInput& input, QStringList& polarList);
// Fills `latOffsets` (north) and `lonOffsets` (east), nautical miles per buoy.
// When `polars` is given, the distance and compass bearing of every buoy, as
// this step reads them back from `polarList`, are appended to it in turn.
void ComputeOffsets(const QStringList& polarList, geo::Real48 lengthNM, QStringList& latOffsets,
                    QStringList& lonOffsets, QList<geo::Real48>* polars = nullptr);
// Column 2 and the row count (one row per entry plus the title row). When
// `longitudes` is given, the stored longitudes are appended to it as well.
void FillLongitudes(const QStringList& lonOffsets, const CalcInput& input, GridModel& grid,
                    QList<geo::Real48>* longitudes = nullptr);
// Column 1 of rows 1..n; the stored latitudes go to `latitudes` when given.
void FillLatitudes(const QStringList& latOffsets, const CalcInput& input, GridModel& grid,
                   QList<geo::Real48>* latitudes = nullptr);
// Row 0 (the titles) and column 0 (input.buoyNames item k-1 in row k).
// Throws plat::ListError when buoyNames holds fewer than BuoyCount names.
void FillBuoyNames(const CalcInput& input, GridModel& grid);

// The positions behind the grid's texts, entry k for grid row k + 1.
struct BuoyPositions {
    QList<geo::Real48> latitudes;   // signed degrees
    QList<geo::Real48> longitudes;  // signed degrees
    QList<geo::Real48> polars;      // plane distance and compass bearing, in turn, as ComputeOffsets read them
};

// The whole calculation: a grid of BuoyCount + 1 rows, row 0 the titles
// "Name of Buoy", "Lattitude", "Longtitude". When `positions` is given it
// receives the computed Real48 positions too. Throws as the steps do
// (plat::ListError, plat::ConvertError, plat::MathError); nothing is
// returned and `positions` is left unchanged then.
GridModel CalculateGrid(const CalcInput& input, BuoyPositions* positions = nullptr);

}  // namespace calc
