// The buoy position calculation for a 10-buoy and a 1,000-buoy course: the
// time per CalculateGrid and how it grows (a linear pipeline gives a ratio
// near 100; the target for 1,000 buoys is below 5 ms).
#include "bench.h"

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/position.h"
#include "platform/convert.h"

#include <cstdio>

int main()
{
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseData small = bench::PlaneCourse(10);
    const course::CourseData large = bench::PlaneCourse(1000);
    const calc::CalcInput smallInput = bench::CalcInputFor(small, 237);
    const calc::CalcInput largeInput = bench::CalcInputFor(large, 237);

    const double ns10 =
        bench::Measure("CalculateGrid, 10 buoys", [&] { bench::Keep(calc::CalculateGrid(smallInput)); });
    const double ns1000 =
        bench::Measure("CalculateGrid, 1000 buoys", [&] { bench::Keep(calc::CalculateGrid(largeInput)); });
    std::printf("%-48s %10.1f (100 is linear)\n", "ratio 1000 / 10 buoys", ns1000 / ns10);
    std::printf("%-48s %10s\n", "1000 buoys under 5 ms", ns1000 < 5e6 ? "yes" : "NO");
    return 0;
}
