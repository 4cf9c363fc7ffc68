// The result on screen, as one value: what the main window shows after
// Calculate or Undo, or nothing after the grid was cleared. The window
// publishes a new value at each of these through one signal; every feature
// that follows the result (the File menu, the bearings and steering windows,
// sharing, the race log) reads it from there and keeps no state of its own
// about whether a result is shown.
#pragma once

#include "calc/calculation.h"
#include "calc/grid.h"
#include "calc/undo.h"
#include "geo/real48.h"

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace calc {

struct ShownResult {
    // How the result came on screen; None: no result (the grid is cleared).
    enum class Origin { None, Calculate, Undo };
    Origin origin = Origin::None;

    // The six input texts as typed (wind, course name, reference buoy,
    // length, latitude, longitude).
    InputTexts inputs;
    // The course file the result was calculated from, as "Setup.dat" names
    // it, and its lines as they were loaded (header, then point records).
    QString coursePath;
    QStringList courseHeader;
    QStringList coursePoints;
    int distanceUnit = 0;    // of the length text: 0 metres, 1 nautical miles
    int positionFormat = 0;  // of the position texts: 0 "DD.MM,MMM", 1 "DD.MM.SS,S"

    // Where the reference position came from: empty when typed, else the
    // GPS source that filled both position fields ("gpsd at localhost:2947").
    QString referenceFromGps;

    // The grid as shown: row 0 the titles, row k buoy k.
    GridModel grid;
    // The grid's position texts read back, in signed degrees, entry k for
    // grid row k + 1: what a plotter given these degrees shows is what the
    // grid shows. NaN for a text that cannot be read (a latitude beyond a
    // pole). Longitudes past 180 stay as the grid shows them (181, not -179).
    QList<double> latitudes;
    QList<double> longitudes;

    // What the calculation handed out beside the grid (its Real48 positions
    // and plane polars) and the course length it used, for the flat-earth
    // differences; Undo gives back those of its calculation.
    BuoyPositions computed;
    geo::Real48 lengthNM;

    // When the calculation ran (UTC); for Undo, the time of the calculation
    // it brought back.
    QDateTime calculatedAt;

    // The result this one replaced on screen at its Calculate (what Undo
    // would have brought back then), for the moves of the buoys; null when
    // there was none or Undo was disabled. For Undo, the one its calculation
    // replaced. Its own `replaced` is always null: no chain grows.
    QSharedPointer<const ShownResult> replaced;

    bool IsShown() const { return origin != Origin::None; }
    int BuoyCount() const { return IsShown() ? grid.RowCount() - 1 : 0; }
};

}  // namespace calc
