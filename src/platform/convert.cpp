#include "convert.h"

#include "errors.h"

#include <QLocale>
#include <cerrno>
#include <cmath>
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

QChar DecimalSeparator() { return g_separator; }
void SetDecimalSeparator(QChar separator) { g_separator = separator; }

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

bool TryStrToFloat(const QString& text, long double& value)
{
    // Rebuild the text in the C locale's form, refusing anything else.
    std::string s;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        s += static_cast<char>(text[i++].unicode());
    int digits = 0;
    while (isDigit(i)) {
        s += static_cast<char>(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == g_separator) {
        s += '.';
        ++i;
        while (isDigit(i)) {
            s += static_cast<char>(text[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        s += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            s += static_cast<char>(text[i++].unicode());
        if (!isDigit(i))
            return false;
        int expDigits = 0;
        while (isDigit(i)) {
            if (++expDigits <= 6)
                s += static_cast<char>(text[i].unicode());
            ++i;
        }
        if (expDigits > 6)
            return false;
    }
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;
    errno = 0;
    char* end = nullptr;
    const locale_t c = CNumericLocale();
    const long double v = c ? strtold_l(s.c_str(), &end, c) : std::strtold(s.c_str(), &end);
    if (end != s.c_str() + s.size() || std::isinf(v) || std::isnan(v))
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
    char buf[64];
    {
        const InCNumericLocale inC;
        std::snprintf(buf, sizeof buf, "%.14Le", value);
    }
    // buf: [-]d.ddddddddddddddde[+-]xx
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const auto ePos = s.find('e');
    const int exp10 = std::atoi(s.c_str() + ePos + 1);  // value = d.ddd × 10^exp10
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString sep(g_separator);
    QString out;
    if (negative)
        out += QLatin1Char('-');
    const int intDigits = exp10 + 1;
    if (intDigits <= 15 && exp10 >= -5) {
        if (intDigits <= 0) {
            out += QLatin1Char('0') + sep + QString(-intDigits, QLatin1Char('0')) + QString::fromLatin1(digits);
        } else if (static_cast<int>(digits.size()) <= intDigits) {
            out += QString::fromLatin1(digits) + QString(intDigits - static_cast<int>(digits.size()), QLatin1Char('0'));
        } else {
            out += QString::fromLatin1(digits.substr(0, intDigits)) + sep + QString::fromLatin1(digits.substr(intDigits));
        }
    } else {
        out += QString::fromLatin1(digits.substr(0, 1));
        if (digits.size() > 1)
            out += sep + QString::fromLatin1(digits.substr(1));
        out += QLatin1Char('E') + QString::number(exp10);
    }
    return out;
}

}  // namespace plat
