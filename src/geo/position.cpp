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

// The value of the fields: the parser's arithmetic, which the grid's reader
// shares, so that both give the same value to the bit.
Real48 MinutesValue(int degrees, int minutes, int thousandths)
{
    return Real48::Store(degrees + (minutes + thousandths * kThousandth) * kSixtieth);
}

Real48 SecondsValue(int degrees, int minutes, int seconds, int tenths)
{
    return Real48::Store((degrees + minutes * kSixtieth) + (seconds + tenths * kTenth) * kPerSecond);
}

Real48 Negated(Real48 value)
{
    return Real48::Store(value * -1);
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
        value = MinutesValue(degrees, minutes, thousandths);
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
        value = SecondsValue(degrees, minutes, seconds, tenths);
    }

    if (rest == (longitude ? u"W" : u"S"))
        value = Negated(value);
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

namespace {

// The digits of a shown text, read from the left; fields of a fixed number of
// digits, each closed by its separator.
class ShownText {
public:
    explicit ShownText(QStringView text) : text_(text) {}

    // `minDigits` to `maxDigits` ASCII digits, then `separator`.
    bool Field(int minDigits, int maxDigits, char16_t separator, qint64& value)
    {
        const qsizetype start = at_;
        value = 0;
        while (at_ < text_.size() && at_ - start < maxDigits && text_[at_] >= u'0' && text_[at_] <= u'9')
            value = value * 10 + (text_[at_++].unicode() - u'0');
        if (at_ - start < minDigits || at_ >= text_.size() || text_[at_] != separator)
            return false;
        ++at_;
        return true;
    }

    bool Field(int digits, char16_t separator, int& value)
    {
        qint64 wide = 0;
        const bool read = Field(digits, digits, separator, wide);
        value = static_cast<int>(wide);
        return read;
    }

    // The last character, when exactly one is left.
    std::optional<char16_t> LastChar() const
    {
        return at_ + 1 == text_.size() ? std::optional<char16_t>(text_[at_].unicode()) : std::nullopt;
    }

    // Back to just after the degrees' separator, to try the other format.
    qsizetype At() const { return at_; }
    void Rewind(qsizetype at) { at_ = at; }

private:
    QStringView text_;
    qsizetype at_ = 0;
};

}  // namespace

std::optional<ShownPosition> ReadShownPosition(const QString& text, bool longitude)
{
    ShownText in(text);
    ShownPosition p;
    if (!in.Field(1, 10, u'.', p.degrees))
        return std::nullopt;
    const qsizetype afterDegrees = in.At();
    if (in.Field(2, u',', p.minutes) && in.Field(3, u' ', p.thousandths)) {
        p.format = 0;
    } else {
        in.Rewind(afterDegrees);
        p.thousandths = 0;
        if (!in.Field(2, u'.', p.minutes) || !in.Field(2, u',', p.seconds) || !in.Field(1, u' ', p.tenths))
            return std::nullopt;
        p.format = 1;
    }
    if (p.minutes > 59 || p.seconds > 59)
        return std::nullopt;
    const std::optional<char16_t> letter = in.LastChar();
    if (!letter)
        return std::nullopt;
    if (*letter == (longitude ? u'W' : u'S'))
        p.negative = true;
    else if (*letter != (longitude ? u'E' : u'N'))
        return std::nullopt;
    return p;
}

std::optional<double> ShownPositionDegrees(const ShownPosition& p, bool longitude)
{
    // Within the parser's limits the parser's value; beyond them the degrees
    // past the limit, as the parser reads them, plus the limit.
    const int limit = longitude ? 180 : 90;
    if (p.degrees >= 2 * limit)
        return std::nullopt;
    const bool beyond = p.degrees >= limit;
    const int degrees = static_cast<int>(beyond ? p.degrees - limit : p.degrees);
    const Real48 value = p.format == 0 ? MinutesValue(degrees, p.minutes, p.thousandths)
                                       : SecondsValue(degrees, p.minutes, p.seconds, p.tenths);
    if (!beyond)
        return static_cast<double>(static_cast<Extended>(p.negative ? Negated(value) : value));
    const double magnitude = limit + static_cast<double>(static_cast<Extended>(value));
    if (!longitude && magnitude > 90)
        return std::nullopt;
    return p.negative ? -magnitude : magnitude;
}

std::optional<double> ReadShownDegrees(const QString& text, bool longitude, int format)
{
    const std::optional<ShownPosition> p = ReadShownPosition(text, longitude);
    if (!p || p->format != (format == 0 ? 0 : 1))
        return std::nullopt;
    return ShownPositionDegrees(*p, longitude);
}

}  // namespace geo
