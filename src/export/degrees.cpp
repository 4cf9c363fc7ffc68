#include "export/degrees.h"

#include <QRegularExpression>

namespace exports {

namespace {

// Degrees, minutes, then thousandths of a minute (format 0) or seconds and
// tenths of a second (format 1); the hemisphere letter.
const QRegularExpression& ShapeDdm()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,10})\\.(\\d{2}),(\\d{3}) ([NSEW])$"));
    return re;
}

const QRegularExpression& ShapeDms()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,10})\\.(\\d{2})\\.(\\d{2}),(\\d) ([NSEW])$"));
    return re;
}

constexpr long long kDecimals = 10'000'000;  // 7 decimals

}  // namespace

QString ShownDegrees(const QString& text, bool longitude, const QString& name)
{
    // The value as a whole number of units over `units` per degree.
    long long value = 0;
    long long units = 0;
    QChar letter;
    if (const QRegularExpressionMatch m = ShapeDdm().match(text); m.hasMatch()) {
        units = 60'000;
        value = m.captured(1).toLongLong() * units + m.captured(2).toLongLong() * 1000 + m.captured(3).toLongLong();
        letter = m.captured(4).front();
    } else if (const QRegularExpressionMatch s = ShapeDms().match(text); s.hasMatch()) {
        units = 36'000;
        value = s.captured(1).toLongLong() * units + s.captured(2).toLongLong() * 600 + s.captured(3).toLongLong() * 10 +
                s.captured(4).toLongLong();
        letter = s.captured(5).front();
    }
    const bool letterFits = longitude ? (letter == QLatin1Char('E') || letter == QLatin1Char('W'))
                                      : (letter == QLatin1Char('N') || letter == QLatin1Char('S'));
    if (units == 0 || !letterFits)
        throw ExportError(QStringLiteral("%1: \"%2\" is not a %3 text").arg(name, text,
                                                                          longitude ? QStringLiteral("longitude") : QStringLiteral("latitude")));
    if (letter == QLatin1Char('S') || letter == QLatin1Char('W'))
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
