// The buoy position calculation.
//
// Notation: x, y are plane coordinates of a buoy, xr, yr those of the
// reference buoy; dx, dy the plane vector between them; d the plane distance,
// b the plane bearing, w the wind direction, t the compass bearing; e and nn
// the east and north offsets; m the east offset in degrees of arc along the
// parallel; f the longitude factor at the reference latitude.
//
// Every named value is a stored Real48: it is rounded where the code says
// Store(...), and products and sums inside one expression stay in Extended.
// The scratch lists hold texts: an entry is the general-format text of a
// stored value, and reading it back stores it again, which gives back the
// same Real48 (15 significant digits are more than a Real48 carries).
//
// Stores, per buoy unless marked "once", in the order they happen:
//   ComputeBearings  xr, yr (once); x, y; dx = x - xr; dy = y - yr;
//                    d, b (VectorToPolar); t = b + w; t = t - 360 when t >= 360
//   ComputeOffsets   d, t read back; e, nn (PolarToOffsets);
//                    e = (e * L) * 0.01; nn = (nn * L) * 0.01
//   FillLongitudes   f (LongitudeFactor, once: the same for every buoy);
//                    entry read back; m = entry * (1/60);
//                    longitude = RefLongitude + m * f
//   FillLatitudes    entry read back; latitude = RefLatitude + entry * (1/60)
#include "calc/calculation.h"

#include "geo/geometry.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <utility>

namespace calc {

using geo::Extended;
using geo::Real48;

namespace {

// Extended constants: 1/60 turns minutes into degrees, 0.01 plane units
// (hundredths of the course length) into course lengths.
constexpr Extended kOneSixtieth = 1.0L / 60;
constexpr Extended kHundredth = 0.01L;

// A real from a course line or a scratch-list entry, stored.
Real48 ReadReal(const QString& text)
{
    return Real48::Store(plat::StrToFloat(text));
}

QString WriteReal(Real48 value)
{
    return plat::FloatToStr(value);
}

}  // namespace

void ComputeBearings(const CalcInput& input, QStringList& polarList)
{
    static const course::CourseData kNoCourse;
    const course::CourseData& c = input.course ? *input.course : kNoCourse;

    const int w = input.wind == 360 ? 0 : input.wind;

    // The reference is the first point record, from the top, whose name equals
    // the reference text exactly; equal names further down are ordinary buoys.
    const int records = c.IsLoaded() ? c.BuoyCount() + c.ExtraPointCount() : 0;
    int ref = 0;
    while (ref < records && c.PointLine(ref, course::kPointName) != input.reference)
        ++ref;
    if (ref == records)
        throw plat::ListError(plat::ListIndexText());

    const Real48 xr = ReadReal(c.PointLine(ref, course::kPointX));
    const Real48 yr = ReadReal(c.PointLine(ref, course::kPointY));

    const int n = c.IsLoaded() ? c.BuoyCount() : 0;
    polarList.reserve(polarList.size() + 2 * n);
    for (int k = 0; k < n; ++k) {
        const Real48 x = ReadReal(c.PointLine(k, course::kPointX));
        const Real48 y = ReadReal(c.PointLine(k, course::kPointY));
        const Real48 dx = Real48::Store(x - xr);
        const Real48 dy = Real48::Store(y - yr);
        const geo::Polar polar = geo::VectorToPolar(dx, dy);
        polarList.append(WriteReal(polar.distance));

        // b is below 360 and w at most 359, so one subtraction brings the
        // compass bearing into 0..360.
        Real48 t = Real48::Store(polar.bearing + w);
        if (t >= 360)
            t = Real48::Store(t - 360);
        polarList.append(WriteReal(t));
    }
}

void ComputeOffsets(const QStringList& polarList, Real48 lengthNM, QStringList& latOffsets, QStringList& lonOffsets,
                    QList<Real48>* polars)
{
    latOffsets.reserve(latOffsets.size() + polarList.size() / 2);
    lonOffsets.reserve(lonOffsets.size() + polarList.size() / 2);
    for (qsizetype i = 0; i + 1 < polarList.size(); i += 2) {
        const Real48 d = ReadReal(polarList[i]);
        const Real48 t = ReadReal(polarList[i + 1]);
        if (polars) {
            polars->append(d);
            polars->append(t);
        }
        const geo::Offsets offsets = geo::PolarToOffsets(d, t);
        // The product with the course length comes first, then the 0.01: the
        // other order rounds differently in the last bits.
        const Real48 e = Real48::Store((offsets.east * lengthNM) * kHundredth);
        const Real48 nn = Real48::Store((offsets.north * lengthNM) * kHundredth);
        latOffsets.append(WriteReal(nn));
        lonOffsets.append(WriteReal(e));
    }
}

void FillLongitudes(const QStringList& lonOffsets, const CalcInput& input, GridModel& grid, QList<Real48>* longitudes)
{
    grid.SetRowCount(2);
    // Every buoy uses the factor at the reference buoy's latitude. It depends
    // on nothing else, so it is worked out once (an error in it, such as a
    // latitude of 90, still stops the step before the first longitude).
    const Real48 f = lonOffsets.isEmpty() ? Real48() : geo::LongitudeFactor(input.refLatitude);
    for (qsizetype i = 0; i < lonOffsets.size(); ++i) {
        const Real48 m = Real48::Store(plat::StrToFloat(lonOffsets[i]) * kOneSixtieth);
        const Real48 longitude = Real48::Store(input.refLongitude + m * f);
        grid.SetCell(2, static_cast<int>(i) + 1, geo::FormatPosition(true, input.format, longitude));
        if (longitudes)
            longitudes->append(longitude);
        grid.SetRowCount(grid.RowCount() + 1);
    }
    // The loop leaves one row too many; the grid now has n + 1 rows.
    grid.SetRowCount(grid.RowCount() - 1);
}

void FillLatitudes(const QStringList& latOffsets, const CalcInput& input, GridModel& grid, QList<Real48>* latitudes)
{
    for (qsizetype i = 0; i < latOffsets.size(); ++i) {
        // One nautical mile north is one minute of latitude.
        const Real48 latitude = Real48::Store(input.refLatitude + plat::StrToFloat(latOffsets[i]) * kOneSixtieth);
        grid.SetCell(1, static_cast<int>(i) + 1, geo::FormatPosition(false, input.format, latitude));
        if (latitudes)
            latitudes->append(latitude);
    }
}

void FillBuoyNames(const CalcInput& input, GridModel& grid)
{
    grid.SetCell(0, 0, QStringLiteral("Name of Buoy"));
    grid.SetCell(1, 0, QStringLiteral("Lattitude"));
    grid.SetCell(2, 0, QStringLiteral("Longtitude"));
    const int n = input.course && input.course->IsLoaded() ? input.course->BuoyCount() : 0;
    for (int k = 1; k <= n; ++k)
        grid.SetCell(0, k, plat::LineAt(input.buoyNames, k - 1));
}

GridModel CalculateGrid(const CalcInput& input, BuoyPositions* positions)
{
    QStringList polarList;
    QStringList latOffsets;
    QStringList lonOffsets;
    ComputeBearings(input, polarList);
    BuoyPositions computed;
    ComputeOffsets(polarList, input.lengthNM, latOffsets, lonOffsets, positions ? &computed.polars : nullptr);

    GridModel grid;
    FillLongitudes(lonOffsets, input, grid, &computed.longitudes);
    FillLatitudes(latOffsets, input, grid, &computed.latitudes);
    FillBuoyNames(input, grid);
    if (positions)
        *positions = std::move(computed);
    return grid;
}

}  // namespace calc
