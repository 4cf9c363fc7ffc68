// Position texts in and out.
//
// Parsing cuts the text from the left: each field runs up to the first
// occurrence of its closing separator in what is left, and the field and its
// separator are then removed. The first rule that fails decides the result.
#include "geo/position.h"

#include "platform/convert.h"

#include <QStringView>
#include <cmath>

namespace geo {

namespace {

constexpr Extended kThousandth = 0.001L;
constexpr Extended kTenth = 0.1L;
constexpr Extended kSixtieth = 1.0L / 60;
constexpr Extended kPerSecond = 1.0L / 3600;

Real48 Failure(PositionFailure code)
{
    return Real48::Store(code);
}

// Cuts one field off the front of rest, up to the first separator; false when
// there is no separator.
bool CutField(QStringView& rest, QChar separator, QStringView& field)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0)
        return false;
    field = rest.first(at);
    rest = rest.sliced(at + 1);
    return true;
}

// The hemisphere part must be exactly one of the two capitals.
bool IsHemisphere(QStringView rest, bool longitude)
{
    return longitude ? (rest == u"E" || rest == u"W") : (rest == u"N" || rest == u"S");
}

bool ToInt(QStringView field, int& value)
{
    // The field is read in place, without a copy.
    return plat::TryStrToInt(QString::fromRawData(field.data(), field.size()), value);
}

// Cuts a field and converts it; false for a missing separator or a field that
// is not a whole number, both shape failures.
bool CutNumber(QStringView& rest, QChar separator, QStringView& field, int& value)
{
    return CutField(rest, separator, field) && ToInt(field, value);
}

}  // namespace

Real48 ParsePosition(const QString& text, bool longitude, int format)
{
    QStringView rest(text);
    QStringView field;
    int degrees = 0;
    int minutes = 0;

    if (!CutNumber(rest, QLatin1Char('.'), field, degrees))
        return Failure(kBadShape);
    if (degrees > (longitude ? 179 : 89))
        return Failure(kBadDegrees);

    Real48 value;
    if (format == 0) {
        int thousandths = 0;
        if (!CutNumber(rest, QLatin1Char(','), field, minutes))
            return Failure(kBadShape);
        if (minutes > 59)
            return Failure(kBadMinutes);
        if (!CutNumber(rest, QLatin1Char(' '), field, thousandths))
            return Failure(kBadShape);
        // The field's typed length tells its scale: "5" is 500, "05" is 50,
        // anything else is taken as it stands. A sign or space counts.
        if (field.size() == 1)
            thousandths *= 100;
        else if (field.size() == 2)
            thousandths *= 10;
        value = Real48::Store(degrees + (minutes + thousandths * kThousandth) * kSixtieth);
        if (!IsHemisphere(rest, longitude))
            return Failure(longitude ? kBadLongitudeLetter : kBadLatitudeLetter);
    } else {
        int seconds = 0;
        int tenths = 0;
        if (!CutNumber(rest, QLatin1Char('.'), field, minutes))
            return Failure(kBadShape);
        if (minutes > 59)
            return Failure(kBadMinutes);
        if (!CutNumber(rest, QLatin1Char(','), field, seconds))
            return Failure(kBadShape);
        if (seconds > 59)
            return Failure(kBadSeconds);
        // Tenths are neither scaled nor limited: "25" is 2.5 seconds.
        if (!CutNumber(rest, QLatin1Char(' '), field, tenths))
            return Failure(kBadShape);
        if (!IsHemisphere(rest, longitude))
            return Failure(longitude ? kBadLongitudeLetter : kBadLatitudeLetter);
        value = Real48::Store((degrees + minutes * kSixtieth) + (seconds + tenths * kTenth) * kPerSecond);
    }

    if (rest == (longitude ? u"W" : u"S"))
        value = Real48::Store(value * -1);
    return value;
}

namespace {

// Position text under construction: at most 10 degree digits and 12 more
// characters.
struct TextBuffer {
    char16_t chars[32];
    int size = 0;

    void Append(char16_t c) { chars[size++] = c; }

    void AppendNumber(qint64 number, int minDigits)
    {
        char16_t digits[20];
        int n = 0;
        do {
            digits[n++] = static_cast<char16_t>(u'0' + number % 10);
            number /= 10;
        } while (number > 0);
        for (int i = n; i < minDigits; ++i)
            Append(u'0');
        while (n > 0)
            Append(digits[--n]);
    }
};

}  // namespace

QString FormatPosition(bool longitude, int format, Real48 value)
{
    const bool negative = value < 0;
    Real48 v = Real48::Store(std::fabs(value));
    qint64 degrees = TruncToInt(v);
    v = Real48::Store((v - degrees) * 60);
    int minutes = TruncToInt(v);

    TextBuffer out;
    if (format == 0) {
        // Rounded from the stored minutes without storing the product:
        // 1/960 degree gives 62.5 thousandths and shows 062 (ties to even).
        int thousandths = RoundToInt((v - minutes) * 1000);
        if (thousandths == 1000) {
            thousandths = 0;
            if (++minutes == 60) {
                minutes = 0;
                ++degrees;
            }
        }
        out.AppendNumber(degrees, 2);
        out.Append(u'.');
        out.AppendNumber(minutes, 2);
        out.Append(u',');
        out.AppendNumber(thousandths, 3);
    } else {
        // Truncated, never rounded: a value stored a hair below a tenth of a
        // second shows the tenth below.
        v = Real48::Store((v - minutes) * 60);
        const int seconds = TruncToInt(v);
        v = Real48::Store((v - seconds) * 10);
        const int tenths = TruncToInt(v);
        out.AppendNumber(degrees, 2);
        out.Append(u'.');
        out.AppendNumber(minutes, 2);
        out.Append(u'.');
        out.AppendNumber(seconds, 2);
        out.Append(u',');
        out.AppendNumber(tenths, 1);
    }
    out.Append(u' ');
    out.Append(longitude ? (negative ? u'W' : u'E') : (negative ? u'S' : u'N'));
    return QString(reinterpret_cast<const QChar*>(out.chars), out.size);
}

}  // namespace geo
