/*
 * Copies the typed inputs of one calculation, unconverted, into a record, and turns unit, format
 * and wind numbers into their printed texts.
 */
#include "export/sheetinfo.h"

#include "course/course.h"

namespace exports {

SheetInfo MakeSheetInfo(const QString& courseType, const calc::InputSet& texts, const QDateTime& time)
{
    SheetInfo info;
    info.courseType = courseType;
    // Without a course the title stays empty and the other fields are still filled.
    if (texts.course)
        info.courseTitle = texts.course->CourseHeader.value(course::kCourseTitle);
    info.wind = texts.wind;
    info.reference = texts.reference;
    info.length = texts.length;
    info.unit = texts.unit;
    info.refLatitude = texts.latitude;
    info.refLongitude = texts.longitude;
    info.format = texts.format;
    info.time = time;
    return info;
}

QString UnitText(int unit)
{
    // Any value but 0 counts as nautical miles.
    return unit == 0 ? QStringLiteral("M") : QStringLiteral("NM");
}

QString FormatName(int format)
{
    return format == 0 ? QStringLiteral("DD.MM,MMM") : QStringLiteral("DD.MM.SS,S");
}

QString LengthWithUnit(const SheetInfo& info)
{
    return info.length + QLatin1Char(' ') + UnitText(info.unit);
}

QString WindTag(int wind)
{
    // Padded with zeros to three digits: 5 gives W005, 360 stays W360.
    return QStringLiteral("W%1").arg(wind, 3, 10, QLatin1Char('0'));
}

}  // namespace exports
