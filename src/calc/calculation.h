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
void ComputeOffsets(const QStringList& polarList, geo::Real48 lengthNM, QStringList& latOffsets, QStringList& lonOffsets);
void FillLongitudes(const QStringList& lonOffsets, const CalcInput& input, GridModel& grid);
void FillLatitudes(const QStringList& latOffsets, const CalcInput& input, GridModel& grid);
void FillBuoyNames(const CalcInput& input, GridModel& grid);

// The whole calculation: a grid of BuoyCount + 1 rows, row 0 the titles
// "Name of Buoy", "Lattitude", "Longtitude". Throws as the steps do; nothing
// is returned then.
GridModel CalculateGrid(const CalcInput& input);

}  // namespace calc
