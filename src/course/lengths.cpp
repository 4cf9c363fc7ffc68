#include "course/lengths.h"

#include "course/course.h"
#include "platform/convert.h"
#include "platform/textfile.h"

#include <algorithm>
#include <cmath>

namespace course {

namespace {

using geo::Extended;

// Nautical miles per meter, rounded once to the extended type
// (about 0.000539956803455724).
constexpr Extended kNMPerMeter = 1.0L / 1852.0L;
constexpr Extended kMetersPerNM = 1852.0L;

int HeaderValue(const QStringList& header, HeaderLine line)
{
    return plat::StrToInt(plat::LineAt(header, line));
}

// A length in nautical miles as the length choice shows it: the general
// format cut to its first 5 characters ("1.07991360..." -> "1.079"; the cut
// truncates, it does not round).
// Two forms would lose the magnitude in that cut, and are written otherwise:
// - the exponent form of a tiny value ("5.39956803455724E-6" would become
//   "5.399"): written as the plain form cut to 5 characters shows it, "0.000";
// - a whole part longer than 5 characters ("107991.36" would become "10799"):
//   the whole part is kept complete, and a value so large that only the
//   exponent form exists is kept complete.
QString NauticalMileText(Extended nm)
{
    const QString text = plat::FloatToStr(nm);
    const QChar sep = plat::DecimalSeparator();
    if (text.contains(QLatin1Char('E'))) {
        if (std::fabs(nm) < 1)
            return nm < 0 ? QStringLiteral("-0") + sep + QStringLiteral("00")
                          : QStringLiteral("0") + sep + QStringLiteral("000");
        return text;
    }
    qsizetype whole = text.indexOf(sep);
    if (whole < 0)
        whole = text.size();
    return text.left(std::max<qsizetype>(5, whole));
}

}  // namespace

QStringList LengthItems(const QStringList& header, int unit)
{
    const int lengthMin = HeaderValue(header, kLengthMin);
    const int lengthStep = HeaderValue(header, kLengthStep);
    const int lengthMax = HeaderValue(header, kLengthMax);

    QStringList items;
    if (lengthStep <= 0)
        return items;
    // 64 bits: a LengthMax near the top of int must not make v overflow.
    for (qint64 v = lengthMin; v <= lengthMax && items.size() < kMaxLengthItems; v += lengthStep)
        items.append(QString::number(v));
    if (unit == 0)
        return items;

    for (QString& item : items) {
        const geo::Real48 nm = geo::Real48::Store(plat::StrToFloat(item) * kNMPerMeter);
        item = NauticalMileText(nm);
    }
    return items;
}

QString CarryLengthText(const QString& oldText, int unit, const QStringList& items)
{
    if (oldText.isEmpty())
        return QString();

    if (unit == 0) {
        // Nautical miles to whole meters, halves to the even number. The bounds
        // are compared before the value is made an int, so that a typed length
        // beyond the int range still ends at the last (or first) item.
        const Extended meters = std::nearbyint(plat::StrToFloat(oldText) * kMetersPerNM);
        if (items.isEmpty())
            return QString::number(geo::RoundToInt(meters));
        const int first = plat::StrToInt(items.first());
        const int last = plat::StrToInt(items.last());
        QString text;
        if (first > meters)
            text = items.first();
        if (last < meters)
            text = items.last();
        return text.isEmpty() ? QString::number(geo::RoundToInt(meters)) : text;
    }

    // Meters to nautical miles in full extended precision, not stored.
    QString text = NauticalMileText(plat::StrToFloat(oldText) * kNMPerMeter);
    if (items.isEmpty())
        return text;
    if (plat::StrToFloat(items.first()) > plat::StrToFloat(text))
        text = items.first();
    if (plat::StrToFloat(items.last()) < plat::StrToFloat(text))
        text = items.last();
    return text;
}

geo::Real48 LengthToNM(geo::Extended value, int unit)
{
    if (unit == 0)
        return geo::Real48::Store(value * kNMPerMeter);
    return geo::Real48::Store(value);
}

}  // namespace course
