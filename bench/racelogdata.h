// The race logs the race log benchmarks work on: the shown result the main
// window publishes after Calculate, and a log of many records of an 8-buoy
// course, a hundred a day, built on a RAM disk where there is one.
#pragma once

#include "bench.h"

#include "calc/calculation.h"
#include "calc/shownresult.h"
#include "racelog/log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTime>

namespace bench {

// The shown result the window publishes after Calculate.
inline calc::ShownResult Shown(const course::CourseData& data, const calc::CalcInput& input,
                               const calc::GridModel& grid)
{
    calc::ShownResult r;
    r.origin = calc::ShownResult::Origin::Calculate;
    r.inputs = {QString::number(input.wind), data.CourseHeader.value(0),    input.reference,
                QStringLiteral("1.5"),       QStringLiteral("55.40,123 N"), QStringLiteral("009.05,120 E")};
    r.coursePath = QStringLiteral("courses/bench.crs");
    r.courseHeader = data.CourseHeader;
    r.coursePoints = data.CoursePoints;
    r.distanceUnit = 1;
    r.grid = grid;
    r.calculatedAt = QDateTime::currentDateTimeUtc();
    return r;
}

// Temporary files on a RAM disk where there is one, so that building the
// records does not wait for the disk.
inline QString TempBase()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// Adds `records` records of an 8-buoy course to the open `log`, a hundred a
// day five minutes apart from 2026-05-01 09:00 on.
inline void FillLog(racelog::Log& log, int records)
{
    const course::CourseData eight = PlaneCourse(8);
    const qint64 first = QDateTime(QDate(2026, 5, 1), QTime(9, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < records; ++i) {
        const calc::CalcInput input = CalcInputFor(eight, i % 360);
        log.Add(racelog::MakeRecord(Shown(eight, input, calc::CalculateGrid(input)),
                                    first + qint64(i / 100) * 86400000 + qint64(i % 100) * 300000));
    }
}

}  // namespace bench
