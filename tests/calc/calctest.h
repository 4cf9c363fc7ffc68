// Helpers of the calculation tests: small courses built in memory and the
// inputs of one calculation.
#pragma once

#include "calc/calculation.h"
#include "course/course.h"
#include "geo/real48.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace calctest {

struct Point {
    QString name;
    QString x;
    QString y;
};

// A course with the given buoys and extra points, lengths 500..2000 m.
inline course::CourseData MakeCourse(const QList<Point>& buoys, const QList<Point>& extras = {})
{
    course::CourseData data;
    data.CourseHeader = {QStringLiteral("Test course"), QStringLiteral("0"),           QStringLiteral("0"),
                         QStringLiteral("500"),         QStringLiteral("250"),         QStringLiteral("2000"),
                         QStringLiteral("0"),           QStringLiteral("0"),           QStringLiteral("0"),
                         QStringLiteral("0"),           QStringLiteral("0"),           QStringLiteral("0"),
                         QStringLiteral("100"),         QString::number(buoys.size()), QString::number(extras.size())};
    for (const QList<Point>* list : {&buoys, &extras})
        for (const Point& p : *list)
            data.CoursePoints << p.name << p.x << p.y << QStringLiteral("0") << QStringLiteral("0");
    return data;
}

inline QStringList BuoyNames(const course::CourseData& data)
{
    QStringList names;
    for (int k = 0; k < data.BuoyCount(); ++k)
        names << data.PointLine(k, course::kPointName);
    return names;
}

// Inputs for `data` (which must outlive the result): course length 1 NM,
// reference position 55.40,000 N 009.05,000 E unless changed.
inline calc::CalcInput MakeInput(const course::CourseData& data, const QString& reference, int wind)
{
    calc::CalcInput input;
    input.course = &data;
    input.wind = wind;
    input.reference = reference;
    input.buoyNames = BuoyNames(data);
    input.lengthNM = geo::Real48::Store(1);
    input.refLatitude = geo::Real48::Store(55 + 40 * (1.0L / 60));
    input.refLongitude = geo::Real48::Store(9 + 5 * (1.0L / 60));
    input.format = 0;
    return input;
}

}  // namespace calctest
