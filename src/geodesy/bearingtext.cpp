/*
 * Turns measured bearings and distances into display text: bearings are reduced to one turn before
 * they are rounded, and each number passes through one helper that puts in the user's decimal
 * separator.
 */
#include "geodesy/bearingtext.h"

#include "platform/convert.h"

#include <cmath>

namespace geodesy {

namespace {

// Fixed decimals with the user's decimal separator; values are never negative.
QString Fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const QChar separator = plat::DecimalSeparator();
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

}  // namespace

QString BearingText(double bearingDeg)
{
    double rounded = std::round(Bearing360(bearingDeg) * 10) / 10;
    // Rounding can reach the full turn again: 359.97 times 10 is 3599.7, which rounds to 3600 and
    // gives 360.
    if (rounded >= 360)
        rounded = 0;
    return Fixed(rounded, 1);
}

QString TrueBearingText(const Measurement& m)
{
    return m.defined ? BearingText(m.trueBearingDeg) : QStringLiteral("-");
}

QString MagneticBearingText(const Measurement& m, double variationEastDeg)
{
    return m.defined ? BearingText(MagneticBearing(m.trueBearingDeg, variationEastDeg)) : QStringLiteral("-");
}

QString DistanceText(double metres, int unit)
{
    // Rounded before formatting so that halves go away from zero: 1482.5 gives 1483.
    if (unit == 0)
        return Fixed(std::round(metres), 0);
    return Fixed(metres / kMetresPerNauticalMile, 3);
}

QString MetresText(double metres)
{
    return Fixed(metres, 1);
}

double MagneticBearing(double trueBearingDeg, double variationEastDeg)
{
    return Bearing360(trueBearingDeg - variationEastDeg);
}

}  // namespace geodesy
