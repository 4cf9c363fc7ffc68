// The buoy position calculation for a 10-buoy and a 1,000-buoy course: the
// time per CalculateGrid and how it grows (a linear pipeline gives a ratio
// near 100; the target for 1,000 buoys is below 5 ms).
#include "bench.h"

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/position.h"
#include "platform/convert.h"

#include <cstdio>

namespace {

// A course of `buoys` buoys spread over the plane, the first the reference.
course::CourseData MakeCourse(int buoys)
{
    course::CourseData data;
    data.CourseHeader = {"Bench", "0", "1", "500", "250", "2000", "0", "0", "0", "0", "0", "0", "100",
                         QString::number(buoys), "0"};
    for (int k = 0; k < buoys; ++k) {
        data.CoursePoints << QStringLiteral("Buoy %1").arg(k) << QString::number(20 + (k * 37) % 260)
                          << QString::number(15 + (k * 53) % 170) << "0"
                          << "0";
    }
    return data;
}

calc::CalcInput MakeInput(const course::CourseData& data)
{
    calc::CalcInput input;
    input.course = &data;
    input.wind = 237;
    input.reference = QStringLiteral("Buoy 0");
    for (int k = 0; k < data.BuoyCount(); ++k)
        input.buoyNames << data.PointLine(k, course::kPointName);
    input.lengthNM = geo::Real48::Store(1.5L);
    input.refLatitude = geo::ParsePosition(QStringLiteral("55.40,123 N"), false, 0);
    input.refLongitude = geo::ParsePosition(QStringLiteral("009.05,120 E"), true, 0);
    return input;
}

}  // namespace

int main()
{
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseData small = MakeCourse(10);
    const course::CourseData large = MakeCourse(1000);
    const calc::CalcInput smallInput = MakeInput(small);
    const calc::CalcInput largeInput = MakeInput(large);

    const double ns10 = bench::Measure("CalculateGrid, 10 buoys", [&] { bench::Keep(calc::CalculateGrid(smallInput)); });
    const double ns1000 =
        bench::Measure("CalculateGrid, 1000 buoys", [&] { bench::Keep(calc::CalculateGrid(largeInput)); });
    std::printf("%-48s %10.1f (100 is linear)\n", "ratio 1000 / 10 buoys", ns1000 / ns10);
    std::printf("%-48s %10s\n", "1000 buoys under 5 ms", ns1000 < 5e6 ? "yes" : "NO");
    return 0;
}
