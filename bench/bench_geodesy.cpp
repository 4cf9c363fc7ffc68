// Bearings and distances of a 1,000-buoy result: from the reference buoy,
// the legs and the flat-earth differences (the work of the tool and the
// window after each calculation, from the shown texts and the polars the
// calculation hands out), and the moves from an earlier result.
//
// Each is timed side by side with two yardsticks in the same rounds: the
// 1,000-buoy calculation itself (CalculateGrid), and 1,000 of GeographicLib's
// WGS84 inverse problems (geodesy::MeasureInverse). The tables measure two
// lines per buoy (from the reference and the leg), short ones by the
// short-line method, and the flat-earth difference as a local distance from
// the first. Printed: the absolute times (min, median, max of the rounds)
// and the ratios of the medians. Goal: the tables for 1,000 buoys under 1 ms.
#include "bench.h"

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/position.h"
#include "geodesy/bearings.h"
#include "geodesy/wgs84.h"
#include "platform/convert.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Series {
    const char* name;
    std::vector<double> ms;
};

template <class F>
double TimeMs(int calls, F&& body)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < calls; ++i)
        body();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
}

void Print(const Series& s)
{
    std::vector<double> sorted = s.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-48s %10.3f ms median (min %.3f, max %.3f)\n", s.name, bench::Median(s.ms), sorted.front(), sorted.back());
}

}  // namespace

int main()
{
    geodesy::SetWgs84(geodesy::LinkedWgs84());
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseData data = bench::PlaneCourse(1000);
    const calc::CalcInput input = bench::CalcInputFor(data, 237);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);
    const calc::GridModel earlier = calc::CalculateGrid(bench::CalcInputFor(data, 225));
    const geodesy::ShownResult shown = geodesy::ResultFromGrid(grid, input.reference, input.format);
    const geodesy::ShownResult before = geodesy::ResultFromGrid(earlier, input.reference, input.format);

    std::vector<geodesy::LatLon> points;
    for (qsizetype k = 0; k < shown.names.size(); ++k)
        points.push_back({*geodesy::ReadShownPosition(shown.latitudes[k], false, 0),
                          *geodesy::ReadShownPosition(shown.longitudes[k], true, 0)});

    Series tables{"bearings, legs, differences, 1000 buoys", {}};
    Series withMoves{"the same, with the moves from an earlier result", {}};
    Series reading{"  of which reading the 2000 position texts", {}};
    Series flat{"  of which the calculation's polars (FlatPolars)", {}};
    Series calculation{"yardstick: CalculateGrid, 1000 buoys", {}};
    Series inverses{"yardstick: 1000 WGS84 inverse problems", {}};
    const int rounds = 31, calls = 10;
    for (int round = 0; round < rounds; ++round) {
        tables.ms.push_back(TimeMs(calls, [&] {
            const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(positions, input.lengthNM);
            bench::Keep(geodesy::MeasureResult(shown, nullptr, &polars));
        }));
        withMoves.ms.push_back(TimeMs(calls, [&] {
            const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(positions, input.lengthNM);
            bench::Keep(geodesy::MeasureResult(shown, &before, &polars));
        }));
        reading.ms.push_back(TimeMs(calls, [&] {
            double sum = 0;
            for (qsizetype k = 0; k < shown.names.size(); ++k)
                sum += *geodesy::ReadShownPosition(shown.latitudes[k], false, 0) +
                       *geodesy::ReadShownPosition(shown.longitudes[k], true, 0);
            bench::Keep(sum);
        }));
        flat.ms.push_back(TimeMs(calls, [&] { bench::Keep(geodesy::FlatPolars(positions, input.lengthNM)); }));
        calculation.ms.push_back(TimeMs(calls, [&] { bench::Keep(calc::CalculateGrid(input)); }));
        inverses.ms.push_back(TimeMs(calls, [&] {
            double sum = 0;
            for (const geodesy::LatLon& p : points)
                sum += geodesy::MeasureInverse(points[0].lat, points[0].lon, p.lat, p.lon).distanceMetres;
            bench::Keep(sum);
        }));
    }
    for (const Series* s : {&tables, &reading, &flat, &withMoves, &calculation, &inverses})
        Print(*s);
    const double t = bench::Median(tables.ms);
    std::printf("%-48s %10.2f x\n", "ratio tables / CalculateGrid", t / bench::Median(calculation.ms));
    std::printf("%-48s %10.2f x    (2 lines per buoy)\n", "ratio tables / 1000 inverse problems",
                t / bench::Median(inverses.ms));
    std::printf("%-48s %10s\n", "tables for 1000 buoys under 1 ms", t < 1 ? "yes" : "NO");
    return 0;
}
