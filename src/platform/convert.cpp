#include "convert.h"

#include "errors.h"

#include <QLocale>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace plat {

namespace {
QChar g_separator = QLatin1Char('.');

// The C library's number conversions follow LC_NUMERIC, which the Qt
// application sets from the user's environment: under a German locale strtold
// stops at the "." of "1.5" and snprintf writes "1,5". The texts below are
// built and taken apart in the C locale's form, so both run in that locale.
locale_t CNumericLocale()
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

class InCNumericLocale {
public:
    InCNumericLocale() : previous_(uselocale(CNumericLocale())) {}
    ~InCNumericLocale() { uselocale(previous_); }
    InCNumericLocale(const InCNumericLocale&) = delete;
    InCNumericLocale& operator=(const InCNumericLocale&) = delete;

private:
    locale_t previous_;
};
}  // namespace

QString InvalidIntegerText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString InvalidFloatText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

QChar DecimalSeparator()
{
    return g_separator;
}
void SetDecimalSeparator(QChar separator)
{
    g_separator = separator;
}

void UseSystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    g_separator = point.isEmpty() ? QLatin1Char('.') : point.front();
}

bool TryStrToInt(const QString& text, int& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    // Accumulate as a negative number so that -2147483648 fits.
    long long acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        acc = acc * 10 + (c - u'0');
        if (acc > 2147483648LL)
            return false;
    }
    if (negative)
        acc = -acc;
    if (acc > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(acc);
    return true;
}

int StrToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw ConvertError(InvalidIntegerText(text));
    return value;
}

namespace {

// Exact powers of ten in extended precision: 10^27 = 2^27 * 5^27 and 5^27
// fits the 64-bit significand.
constexpr long double kPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                        1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                        1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// A checked C-form number ("[-]ddd.ddde[-]dd") with at most 19 significant
// digits and a small exponent: its digits and the power of ten are exact, so
// one multiplication or division rounds once, to the nearest, exactly as
// strtold does. Numbers the program writes itself always take this path.
bool FastDecimal(const char* s, long double& value)
{
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    bool point = false;
    for (; *s && *s != 'e'; ++s) {
        if (*s == '.') {
            point = true;
            continue;
        }
        if (significant == 0 && *s == '0') {
            if (point)
                --exponent;
            continue;
        }
        if (++significant > 19)
            return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*s - '0');
        if (point)
            --exponent;
    }
    if (*s == 'e') {
        ++s;
        const bool negativeExponent = *s == '-';
        if (*s == '-' || *s == '+')
            ++s;
        int e = 0;
        for (; *s; ++s)
            e = e * 10 + (*s - '0');  // at most 6 digits
        exponent += negativeExponent ? -e : e;
    }
    long double v = static_cast<long double>(mantissa);  // exact
    if (mantissa != 0) {
        if (exponent > 27 || exponent < -27)
            return false;
        v = exponent >= 0 ? v * kPowersOfTen[exponent] : v / kPowersOfTen[-exponent];
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool TryStrToFloat(const QString& text, long double& value)
{
    // Rebuild the text in the C locale's form, refusing anything else. Longer
    // texts than any number needs are refused as well.
    char s[96];
    int len = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    auto put = [&](char c) {
        if (len + 1 >= static_cast<int>(sizeof s))
            return false;
        s[len++] = c;
        return true;
    };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        put(static_cast<char>(text[i++].unicode()));
    int digits = 0;
    while (isDigit(i)) {
        if (!put(static_cast<char>(text[i++].unicode())))
            return false;
        ++digits;
    }
    if (i < n && text[i] == g_separator) {
        put('.');
        ++i;
        while (isDigit(i)) {
            if (!put(static_cast<char>(text[i++].unicode())))
                return false;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        put('e');
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            put(static_cast<char>(text[i++].unicode()));
        if (!isDigit(i))
            return false;
        int expDigits = 0;
        while (isDigit(i)) {
            if (++expDigits > 6 || !put(static_cast<char>(text[i].unicode())))
                return false;
            ++i;
        }
    }
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;
    s[len] = '\0';
    if (FastDecimal(s, value))
        return true;
    char* end = nullptr;
    const locale_t c = CNumericLocale();
    const long double v = c ? strtold_l(s, &end, c) : std::strtold(s, &end);
    if (end != s + len || std::isinf(v) || std::isnan(v))
        return false;
    value = v;
    return true;
}

long double StrToFloat(const QString& text)
{
    long double value = 0;
    if (!TryStrToFloat(text, value))
        throw ConvertError(InvalidFloatText(text));
    return value;
}

QString FloatToStr(long double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, correctly rounded from the exact binary value.
    // Every stored real fits a double exactly, and to_chars is both fast and
    // free of the C library's locale; other values go through printf.
    char buf[64] = {};
    const double asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value) {
        std::to_chars(buf, buf + sizeof buf - 1, asDouble, std::chars_format::scientific, 14);
    } else {
        const InCNumericLocale inC;
        std::snprintf(buf, sizeof buf, "%.14Le", value);
    }
    // buf: [-]d.ddddddddddddddde[+-]xx
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int nd = 0;
    digits[nd++] = *p++;
    if (*p == '.')
        ++p;
    while (*p >= '0' && *p <= '9' && nd < 15)
        digits[nd++] = *p++;
    while (*p && *p != 'e')
        ++p;
    const int exp10 = *p ? std::atoi(p + 1) : 0;  // value = d.ddd × 10^exp10
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;

    char16_t out[48];
    int o = 0;
    const char16_t sep = g_separator.unicode();
    if (negative)
        out[o++] = u'-';
    const int intDigits = exp10 + 1;
    if (intDigits <= 15 && exp10 >= -5) {
        if (intDigits <= 0) {
            out[o++] = u'0';
            out[o++] = sep;
            for (int k = 0; k < -intDigits; ++k)
                out[o++] = u'0';
            for (int k = 0; k < nd; ++k)
                out[o++] = static_cast<char16_t>(digits[k]);
        } else {
            for (int k = 0; k < intDigits; ++k)
                out[o++] = k < nd ? static_cast<char16_t>(digits[k]) : u'0';
            if (nd > intDigits) {
                out[o++] = sep;
                for (int k = intDigits; k < nd; ++k)
                    out[o++] = static_cast<char16_t>(digits[k]);
            }
        }
        return QString(reinterpret_cast<const QChar*>(out), o);
    }
    out[o++] = static_cast<char16_t>(digits[0]);
    if (nd > 1) {
        out[o++] = sep;
        for (int k = 1; k < nd; ++k)
            out[o++] = static_cast<char16_t>(digits[k]);
    }
    out[o++] = u'E';
    return QString(reinterpret_cast<const QChar*>(out), o) + QString::number(exp10);
}

}  // namespace plat
