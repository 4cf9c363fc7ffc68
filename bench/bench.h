// A minimal timing harness: runs a body repeatedly for about half a second
// and prints the mean time per call.
#pragma once

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/position.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

// Keeps the optimiser from dropping a computed value.
template <class T>
inline void Keep(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

// The median of a set of timings.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Returns nanoseconds per call and prints "<name>: <value> <unit> per call".
template <class F>
double Measure(const char* name, F&& body, double minSeconds = 0.5)
{
    using Clock = std::chrono::steady_clock;
    long long calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 64; ++i)
            body();
        calls += 64;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < minSeconds);
    const double ns = elapsed * 1e9 / static_cast<double>(calls);
    if (ns >= 1e6)
        std::printf("%-48s %10.3f ms per call\n", name, ns / 1e6);
    else if (ns >= 1e3)
        std::printf("%-48s %10.3f us per call\n", name, ns / 1e3);
    else
        std::printf("%-48s %10.1f ns per call\n", name, ns);
    return ns;
}

// The lines of a course file with `buoys` buoys spread over the 289 x 185
// frame, each with a label, one extra point, the course line from the first
// to the last point and all three symbols.
inline QStringList CourseLines(const QString& title, int buoys)
{
    QStringList lines{title, "0",   QString::number(buoys), "500", "100", "2000", "140", "20", "250", "40", "200",
                      "150", "100", QString::number(buoys), "1"};
    for (int k = 0; k < buoys; ++k) {
        const int x = 5 + k % 275, y = 5 + (k / 275) % 170;
        lines << QStringLiteral("B%1").arg(k) << QStringLiteral("%1.5").arg(x) << QStringLiteral("%1.25").arg(y)
              << QString::number(x + 6) << QString::number(y - 6);
    }
    lines << "X"
          << "144.5"
          << "92.5"
          << "0"
          << "0";
    return lines;
}

// A course of `buoys` buoys named "Buoy 0"... spread over the plane, the
// first the reference.
inline course::CourseData PlaneCourse(int buoys)
{
    course::CourseData data;
    data.CourseHeader = {
        "Bench", "0", "1", "500", "250", "2000", "0", "0", "0", "0", "0", "0", "100", QString::number(buoys), "0"};
    for (int k = 0; k < buoys; ++k)
        data.CoursePoints << QStringLiteral("Buoy %1").arg(k) << QString::number(20 + (k * 37) % 260)
                          << QString::number(15 + (k * 53) % 170) << "0"
                          << "0";
    return data;
}

// The calculation's input for `data` at `wind`: "Buoy 0" as the reference
// buoy, 1.5 NM and a fixed reference position.
inline calc::CalcInput CalcInputFor(const course::CourseData& data, int wind)
{
    calc::CalcInput input;
    input.course = &data;
    input.wind = wind;
    input.reference = QStringLiteral("Buoy 0");
    for (int k = 0; k < data.BuoyCount(); ++k)
        input.buoyNames << data.PointLine(k, course::kPointName);
    input.lengthNM = geo::Real48::Store(1.5L);
    input.refLatitude = geo::ParsePosition(QStringLiteral("55.40,123 N"), false, 0);
    input.refLongitude = geo::ParsePosition(QStringLiteral("009.05,120 E"), true, 0);
    return input;
}

}  // namespace bench
