// Number conversions between text and numbers, with the user's decimal
// separator. Whole numbers: leading spaces, one optional sign, decimal digits
// to the end of the text, within a signed 32-bit integer (no hexadecimal
// form). Reals: optional spaces, sign, digits with the decimal separator, an
// optional exponent, optional spaces. Real to text: the general format with up
// to 15 significant digits and no trailing zeros.
#pragma once

#include <QChar>
#include <QString>

namespace plat {

// The decimal separator in use: the user's locale at start-up, settable for tests.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
// Sets the separator from the system locale (called once at start-up).
void UseSystemDecimalSeparator();

// Whole number from text; throws ConvertError ("'%s' is not a valid integer value").
int StrToInt(const QString& text);
// Same, without throwing: false when the text is refused (value untouched).
bool TryStrToInt(const QString& text, int& value);

// Real from text in extended precision; throws ConvertError
// ("'%s' is not a valid floating point value").
long double StrToFloat(const QString& text);
bool TryStrToFloat(const QString& text, long double& value);

// General format: up to 15 significant digits, trailing zeros dropped, the
// decimal separator above; exponent form ("1.5E-7", "2E20") for magnitudes
// below 0.00001 or with more than 15 digits before the separator.
QString FloatToStr(long double value);

}  // namespace plat
