#include "export/degrees.h"

#include "geo/position.h"

namespace exports {

namespace {

constexpr long long kDecimals = 10'000'000;  // 7 decimals

}  // namespace

QString ShownDegrees(const QString& text, bool longitude, const QString& name)
{
    const std::optional<geo::ShownPosition> p = geo::ReadShownPosition(text, longitude);
    if (!p)
        throw ExportError(QStringLiteral("%1: \"%2\" is not a %3 text")
                              .arg(name, text, longitude ? QStringLiteral("longitude") : QStringLiteral("latitude")));
    // The value as a whole number of units over `units` per degree:
    // thousandths of a minute (format 0) or tenths of a second (format 1).
    const long long units = p->format == 0 ? 60'000 : 36'000;
    long long value = p->format == 0 ? p->degrees * units + p->minutes * 1000 + p->thousandths
                                     : p->degrees * units + p->minutes * 600 + p->seconds * 10 + p->tenths;
    if (p->negative)
        value = -value;

    if (!longitude && (value > 90 * units || value < -90 * units))
        throw ExportError(QStringLiteral("%1: the latitude %2 lies beyond the pole and cannot be written as a position")
                              .arg(name, text));
    if (longitude) {
        const long long turn = 360 * units;
        value %= turn;
        if (value > 180 * units)
            value -= turn;
        else if (value < -180 * units)
            value += turn;
    }

    // Rounded to 7 decimals, halves away from zero. |value| is at most
    // 180 * 60000, so the product stays far inside 64 bits.
    const bool negative = value < 0;
    const long long magnitude = negative ? -value : value;
    const long long scaled = (magnitude * kDecimals * 2 + units) / (units * 2);
    QString out = QString::number(scaled / kDecimals) + QLatin1Char('.') +
                  QStringLiteral("%1").arg(scaled % kDecimals, 7, 10, QLatin1Char('0'));
    if (negative && scaled != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace exports
