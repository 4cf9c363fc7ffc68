// Bearings and distances of one shown result: from the reference buoy to
// every buoy, along the legs in the course file's order, the moves from an
// earlier result of the same course, and how far the flat calculation lies
// from the ellipsoid.
//
// Everything is measured between the positions as the grid shows them (the
// texts read back), so that what a crew types into its plotter agrees with
// what the program says.
#pragma once

#include "calc/calculation.h"
#include "calc/grid.h"
#include "geodesy/measure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace geodesy {

// One result as the grid shows it.
struct ShownResult {
    QStringList names;      // per buoy, in grid order (the course file's)
    QStringList latitudes;  // position texts in `format`
    QStringList longitudes;
    QString reference;  // the reference buoy: the first buoy of this name
    int format = 0;     // 0 "DD.MM,MMM X", else "DD.MM.SS,S X"
};

// Rows 1.. of a grid (row 0 holds the titles).
ShownResult ResultFromGrid(const calc::GridModel& grid, const QString& reference, int format);

// The flat calculation's polar form of a buoy from the reference buoy: the
// plane distance times the course length, in metres, and the plane bearing
// plus the wind, the true bearing it lays the buoy on.
struct FlatPolar {
    double distanceMetres = 0;
    double trueBearingDeg = 0;
};

// The polars of every buoy, taken unchanged from the calculation's first
// step (calc::ComputeBearings). Throws as that step does.
QList<FlatPolar> FlatPolars(const calc::CalcInput& input);
// The same from the polars a calculation handed out with its positions
// (calc::CalculateGrid), without working them out again.
QList<FlatPolar> FlatPolars(const calc::BuoyPositions& positions, geo::Real48 lengthNM);

// A measurement, or nothing when a position text cannot be read.
using MaybeMeasurement = std::optional<Measurement>;

struct BuoyMeasurement {
    QString name;
    MaybeMeasurement measurement;
};

struct LegMeasurement {
    QString from;
    QString to;
    MaybeMeasurement measurement;
};

struct Bearings {
    QList<BuoyMeasurement> fromReference;      // every buoy, from the reference buoy
    QList<LegMeasurement> legs;                // from each buoy to the next
    std::optional<double> legsTotalMetres;     // nothing when a leg cannot be measured
    QList<BuoyMeasurement> moves;              // old to new position, buoys in both results
    QList<std::optional<double>> differences;  // metres per buoy; empty without polars
    std::optional<double> largestDifference;
};

// `previous`: an earlier result of the same course, or null (no moves).
// `flat`: the polars of this result, or null (no differences). The k-th
// name of `result` is matched with the k-th buoy of that name in `previous`.
Bearings MeasureResult(const ShownResult& result, const ShownResult* previous, const QList<FlatPolar>* flat);

// The tables as the window and the tool show them; `unit` 0 meters, 1
// nautical miles; a magnetic bearing column when a variation is given. An
// unmeasurable value shows "-".
struct TextTable {
    QStringList header;
    QList<QStringList> rows;
};
TextTable FromReferenceTable(const Bearings& bearings, int unit, std::optional<double> variationEastDeg,
                             bool withDifferences);
TextTable LegsTable(const Bearings& bearings, int unit, std::optional<double> variationEastDeg);
TextTable MovesTable(const Bearings& bearings, int unit, std::optional<double> variationEastDeg);
TextTable DifferencesTable(const Bearings& bearings);
// "flat-earth difference: up to 3.2 m" ("-" in place of the figure when
// there is none).
QString DifferenceLine(const Bearings& bearings);
// Header and rows, fields joined by tabs, each line ended by a line feed.
QString TabSeparated(const TextTable& table);

// A calculated grid with its bearings, as lines of fields (kelvane-calc
// --bearings): each grid row, title row included, with the bearing and
// distance from the reference buoy; an empty line, the legs; an empty line,
// the flat-earth difference of every buoy; the line with the largest.
// `positions` are the calculation's own for `grid` and `input`.
QList<QStringList> BearingsLines(const calc::GridModel& grid, const calc::BuoyPositions& positions,
                                 const calc::CalcInput& input, int unit, std::optional<double> variation);

}  // namespace geodesy
