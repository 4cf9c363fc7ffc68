// Number conversions and the 6-byte real. The first byte picks the check,
// the rest is its input:
//   0  text to whole number, against a plain reading of the rule
//   1  text to real, against the C library and back through the general format
//   2  six bytes as a Real48: value, store and the text round trip
//   3  ten bytes as an extended value: the store against a reference rounding,
//      and the two conversions to a whole number
#include "geo/real48.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>

namespace {

using geo::Extended;
using geo::Real48;

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s: %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

QString Hex(const std::uint8_t* data, std::size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).toHex());
}

// Leading spaces, one optional sign, decimal digits to the end, within int.
std::optional<int> ReferenceInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    QString digits;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        digits += text[i];
    }
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > 10)
        return std::nullopt;
    const long long magnitude = digits.toLongLong();
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

void CheckInt(const QString& text)
{
    int value = 12345;
    const bool ok = plat::TryStrToInt(text, value);
    const std::optional<int> expected = ReferenceInt(text);
    if (ok != expected.has_value() || (ok && value != *expected) || (!ok && value != 12345))
        Fail("TryStrToInt disagrees with the rule", text);
    try {
        if (plat::StrToInt(text) != value || !ok)
            Fail("StrToInt disagrees with TryStrToInt", text);
    } catch (const plat::ConvertError& error) {
        if (ok || error.text() != plat::InvalidIntegerText(text))
            Fail("StrToInt refuses a text, or with the wrong message", text);
    }
}

// What the C library makes of an accepted text: blanks around it dropped,
// the decimal separator turned into the C locale's ".".
long double ReferenceFloat(const QString& text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    QString form = text.trimmed();
    form.replace(plat::DecimalSeparator(), QLatin1Char('.'));
    const QByteArray bytes = form.toLatin1();
    return strtold_l(bytes.constData(), nullptr, c);
}

void CheckFloat(const QString& text)
{
    long double value = 0.25L;
    if (!plat::TryStrToFloat(text, value)) {
        if (value != 0.25L)
            Fail("a refused text changed the value", text);
        return;
    }
    if (!std::isfinite(value))
        Fail("a text read as a value that is not finite", text);
    // Rounded once, to the nearest, as the C library rounds: the same bits.
    const long double expected = ReferenceFloat(text);
    if (value != expected || std::signbit(value) != std::signbit(expected))
        Fail("TryStrToFloat rounds differently from strtold", text);
    // Within the last 15-digit step below the largest extended value, the
    // rounded text lies beyond it; no number of the program comes near.
    if (std::fabs(value) > LDBL_MAX * (1 - 1e-14L))
        return;
    const QString written = plat::FloatToStr(value);
    long double back = 0;
    if (!plat::TryStrToFloat(written, back))
        Fail("FloatToStr wrote a text that does not read again", text + QStringLiteral(" -> ") + written);
    // 15 significant digits: within a unit of the 15th digit.
    if (std::fabs(value) >= LDBL_MIN && std::fabs(back - value) > std::fabs(value) * 1e-14L)
        Fail("FloatToStr lost more than its 15 digits", text + QStringLiteral(" -> ") + written);
}

// The general-format text of a Real48 reads back as the same Real48.
void CheckRealText(Real48 r, const QString& detail)
{
    const QString text = plat::FloatToStr(r);
    long double back = 0;
    if (!plat::TryStrToFloat(text, back))
        Fail("a Real48 written as a text that does not read", detail + QStringLiteral(" -> ") + text);
    if (Real48::Store(back).Value() != r.Value())
        Fail("a Real48 does not survive its text", detail + QStringLiteral(" -> ") + text);
}

void CheckReal48(const std::uint8_t* data)
{
    Real48::Bytes bytes;
    std::memcpy(bytes.data(), data, 6);
    const Real48 r = Real48::FromBytes(bytes);
    const Extended v = r.Value();
    const QString detail = Hex(data, 6);
    if (!std::isfinite(v))
        Fail("a Real48 value that is not finite", detail);
    if (bytes[0] == 0) {
        if (v != 0 || !r.IsZero())
            Fail("exponent byte 0 is not zero", detail);
        return;
    }
    const Extended magnitude = std::fabs(v);
    if (magnitude < std::ldexp(1.0L, -128) || magnitude >= std::ldexp(1.0L, 127))
        Fail("a Real48 outside its range", detail);
    if (Real48::Store(v).ToBytes() != bytes)
        Fail("storing a Real48's value changes its bytes", detail);
    CheckRealText(r, detail);
}

// Round to 40 significant bits, ties away from zero; nullopt for overflow.
std::optional<Extended> ReferenceStore(Extended x)
{
    if (x == 0)
        return 0.0L;
    int k = 0;
    const Extended m = std::frexp(std::fabs(x), &k);  // |x| = m * 2^k, 0.5 <= m < 1
    Extended q = std::ldexp(m, 40);                   // exact: 2^39 <= q < 2^40
    const Extended whole = std::floor(q);
    q = (q - whole >= 0.5L) ? whole + 1 : whole;
    if (q == std::ldexp(1.0L, 40)) {
        q = std::ldexp(1.0L, 39);
        ++k;
    }
    if (k < -127)
        return 0.0L;
    if (k > 127)
        return std::nullopt;
    const Extended r = std::ldexp(q, k - 40);
    return x < 0 ? -r : r;
}

void CheckStore(const std::uint8_t* data)
{
    // A canonical x87 value: the explicit leading bit follows the exponent
    // (set for normal numbers, clear for zero and subnormals). The other
    // patterns are not produced by arithmetic.
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, data, 8);
    std::memcpy(&signExponent, data + 8, 2);
    const bool normal = (signExponent & 0x7fff) != 0;
    significand = normal ? (significand | (std::uint64_t{1} << 63)) : (significand & ~(std::uint64_t{1} << 63));
    Extended x = 0;
    std::memcpy(&x, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &signExponent, 2);
    const QString detail = Hex(reinterpret_cast<const std::uint8_t*>(&x), 10);

    const std::optional<Extended> expected = std::isfinite(x) ? ReferenceStore(x) : std::nullopt;
    try {
        const Real48 r = Real48::Store(x);
        if (!expected || r.Value() != *expected)
            Fail("Store rounds differently from 40 bits, ties away from zero", detail);
        CheckRealText(r, detail);
    } catch (const plat::MathError& error) {
        if (expected)
            Fail("Store refuses a value in range", detail);
        const QString want = std::isnan(x) ? plat::InvalidOpText() : plat::OverflowText();
        if (error.text() != want)
            Fail("Store refuses with the wrong message", detail + QStringLiteral(": ") + error.text());
    }

    // Whole numbers: to nearest (ties to even) and toward zero, both within int.
    const auto inInt = [](Extended w) { return w >= -2147483648.0L && w <= 2147483647.0L; };
    const Extended nearest = std::nearbyint(x);
    const Extended truncated = std::trunc(x);
    try {
        const int n = geo::RoundToInt(x);
        if (!inInt(nearest) || n != nearest)
            Fail("RoundToInt is wrong", detail);
    } catch (const plat::MathError&) {
        if (!std::isnan(x) && inInt(nearest))
            Fail("RoundToInt refuses a value in range", detail);
    }
    try {
        const int n = geo::TruncToInt(x);
        if (!inInt(truncated) || n != truncated)
            Fail("TruncToInt is wrong", detail);
    } catch (const plat::MathError&) {
        if (!std::isnan(x) && inInt(truncated))
            Fail("TruncToInt refuses a value in range", detail);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0] & 3;
    // Bit 2 picks the decimal separator of the texts.
    plat::SetDecimalSeparator((data[0] & 4) ? QLatin1Char(',') : QLatin1Char('.'));
    ++data;
    --size;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    switch (mode) {
    case 0:
        CheckInt(text);
        break;
    case 1:
        CheckFloat(text);
        break;
    case 2:
        if (size >= 6)
            CheckReal48(data);
        break;
    case 3:
        if (size >= 10)
            CheckStore(data);
        break;
    }
    return 0;
}
