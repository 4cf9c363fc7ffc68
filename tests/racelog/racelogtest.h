// Shown results for the race log tests: a course of `buoys` buoys with
// positions that differ with the wind, as the window would publish them.
#pragma once

#include "calc/shownresult.h"

#include <QString>
#include <QStringList>

namespace racelogtest {

// The same arguments give the same result, so a test can build it again and compare. Wind changes
// only its own input and the grid positions; the course header and points depend on course and
// buoys alone, which the tests of shared course contents rely on.
inline calc::ShownResult Result(int buoys, int wind,
                                calc::ShownResult::Origin origin = calc::ShownResult::Origin::Calculate,
                                const QString& course = QStringLiteral("Trapez"))
{
    calc::ShownResult r;
    r.origin = origin;
    r.inputs = {QString::number(wind),         course,
                QStringLiteral("Start"),       QStringLiteral("1200"),
                QStringLiteral("55.40,123 N"), QStringLiteral("009.05,120 E")};
    r.coursePath = QStringLiteral("courses/") + course + QStringLiteral(".crs");
    r.courseHeader =
        QStringList{course, "0",   QString::number(buoys), "500", "100", "2000", "140", "20", "250", "40", "200",
                    "150",  "100", QString::number(buoys), "1"};
    // Five texts per buoy: the first is "Buoy 1", "10.5", "20.25", "0", "0".
    for (int k = 0; k < buoys; ++k)
        r.coursePoints << QStringLiteral("Buoy %1").arg(k + 1) << QStringLiteral("%1.5").arg(10 + k * 20)
                       << QStringLiteral("%1.25").arg(20 + k * 10) << "0"
                       << "0";
    // Row 0 holds the headings, so buoy k sits in row k.
    r.grid.SetRowCount(buoys + 1);
    r.grid.SetCell(0, 0, QStringLiteral("Name of Buoy"));
    r.grid.SetCell(1, 0, QStringLiteral("Lattitude"));
    r.grid.SetCell(2, 0, QStringLiteral("Longtitude"));
    for (int k = 1; k <= buoys; ++k) {
        r.grid.SetCell(0, k, QStringLiteral("Buoy %1").arg(k));
        // The modulo keeps three digits. Wind 45 and buoy 1 give 315 + 131 = 446, so "55.41,446
        // N"; the longitude gets 585 + 97 = 682.
        r.grid.SetCell(1, k,
                       QStringLiteral("55.%1,%2 N")
                           .arg(40 + k, 2, 10, QLatin1Char('0'))
                           .arg((wind * 7 + k * 131) % 1000, 3, 10, QLatin1Char('0')));
        r.grid.SetCell(2, k,
                       QStringLiteral("009.%1,%2 E")
                           .arg(5 + k, 2, 10, QLatin1Char('0'))
                           .arg((wind * 13 + k * 97) % 1000, 3, 10, QLatin1Char('0')));
    }
    // A fixed instant, so calculatedAt can be compared exactly after reading back.
    r.calculatedAt = QDateTime::fromMSecsSinceEpoch(1781352303000, Qt::UTC);
    return r;
}

}  // namespace racelogtest
