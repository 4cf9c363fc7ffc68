// Bearings and distances of a 40-buoy result, a large race course: from the
// reference buoy, the legs and the flat-earth differences, as the tool and
// the window work them out after each calculation (from the shown texts and
// the polars the calculation hands out).
//
// Timed side by side in the same rounds with the GeographicLib calls they
// make, on the same points read once: an inverse problem per buoy from the
// reference, one per leg, and per buoy a direct and an inverse problem for
// its flat-earth difference. Printed: the times (median, min and max of the
// rounds) and the ratio of the medians. Goal: under 1.5 times the calls.
#include "bench.h"

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/position.h"
#include "geodesy/bearings.h"
#include "platform/convert.h"

#include <GeographicLib/Geodesic.hpp>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Series {
    const char* name;
    std::vector<double> us;
};

template <class F>
double TimeUs(int calls, F&& body)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < calls; ++i)
        body();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

void Print(const Series& s)
{
    std::vector<double> sorted = s.us;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-52s %9.1f us median (min %.1f, max %.1f)\n", s.name, bench::Median(s.us), sorted.front(),
                sorted.back());
}

}  // namespace

int main()
{
    constexpr int kBuoys = 40;
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseData data = bench::PlaneCourse(kBuoys);
    const calc::CalcInput input = bench::CalcInputFor(data, 237);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);
    const geodesy::ShownResult shown = geodesy::ResultFromGrid(grid, input.reference, input.format);
    const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(positions, input.lengthNM);

    struct Point {
        double lat, lon;
    };
    std::vector<Point> points;
    for (qsizetype k = 0; k < shown.names.size(); ++k)
        points.push_back({*geo::ReadShownDegrees(shown.latitudes[k], false, 0),
                          *geo::ReadShownDegrees(shown.longitudes[k], true, 0)});
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();

    Series tables{"bearings, legs, flat-earth differences, 40 buoys", {}};
    Series reading{"  of which reading the 80 position texts", {}};
    Series flat{"  of which the calculation's polars (FlatPolars)", {}};
    Series calls{"yardstick: the 119 Inverse and 40 Direct calls", {}};
    const int rounds = 31, repeats = 50;
    for (int round = 0; round < rounds; ++round) {
        tables.us.push_back(TimeUs(repeats, [&] {
            const QList<geodesy::FlatPolar> p = geodesy::FlatPolars(positions, input.lengthNM);
            bench::Keep(geodesy::MeasureResult(shown, nullptr, &p));
        }));
        reading.us.push_back(TimeUs(repeats, [&] {
            double sum = 0;
            for (qsizetype k = 0; k < shown.names.size(); ++k)
                sum += *geo::ReadShownDegrees(shown.latitudes[k], false, 0) +
                       *geo::ReadShownDegrees(shown.longitudes[k], true, 0);
            bench::Keep(sum);
        }));
        flat.us.push_back(TimeUs(repeats, [&] { bench::Keep(geodesy::FlatPolars(positions, input.lengthNM)); }));
        calls.us.push_back(TimeUs(repeats, [&] {
            double sum = 0, s12 = 0, azi1 = 0, azi2 = 0;
            const Point& r = points[0];
            for (const Point& p : points) {
                wgs84.Inverse(r.lat, r.lon, p.lat, p.lon, s12, azi1, azi2);
                sum += s12 + azi1;
            }
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                wgs84.Inverse(points[k].lat, points[k].lon, points[k + 1].lat, points[k + 1].lon, s12, azi1, azi2);
                sum += s12 + azi1;
            }
            for (size_t k = 0; k < points.size(); ++k) {
                double lat = 0, lon = 0, unused = 0;
                wgs84.GenDirect(r.lat, r.lon, polars[k].trueBearingDeg, false, polars[k].distanceMetres,
                                GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                    GeographicLib::Geodesic::LONG_UNROLL,
                                lat, lon, unused, unused, unused, unused, unused, unused);
                wgs84.Inverse(points[k].lat, points[k].lon, lat, lon, s12, azi1, azi2);
                sum += s12;
            }
            bench::Keep(sum);
        }));
    }
    for (const Series* s : {&tables, &reading, &flat, &calls})
        Print(*s);
    const double ratio = bench::Median(tables.us) / bench::Median(calls.us);
    std::printf("%-52s %9.2f x    (goal: under 1.5)\n", "ratio of the medians, tables / their GeographicLib calls",
                ratio);
    return 0;
}
