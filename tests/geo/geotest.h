// Helpers shared by the number and geometry tests: Real48 in test tables,
// readable byte dumps and a comparison to the ten significant digits in which
// reference values are written.
#pragma once

#include "geo/real48.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(geo::Real48)
Q_DECLARE_METATYPE(geo::Real48::Bytes)

namespace QTest {
template <>
inline char* toString<geo::Real48::Bytes>(const geo::Real48::Bytes& bytes)
{
    QByteArray text;
    for (auto b : bytes)
        text += QByteArray::number(b) + ' ';
    return qstrdup(text.trimmed().constData());
}
}  // namespace QTest

namespace geotest {

// True when actual agrees with expected, a value written to ten significant
// digits, within half a unit of its tenth digit (zero must be exact).
inline bool SameTo10Digits(long double actual, double expected)
{
    if (expected == 0)
        return actual == 0;
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 9);
    return std::fabs(static_cast<double>(actual) - expected) <= 0.5 * unit * (1 + 1e-6);
}

inline QByteArray Describe(long double actual, double expected)
{
    return QStringLiteral("actual %1, expected %2")
        .arg(static_cast<double>(actual), 0, 'g', 17)
        .arg(expected, 0, 'g', 11)
        .toLatin1();
}

}  // namespace geotest

#define GEO_COMPARE10(actual, expected)                                                                                \
    do {                                                                                                               \
        const long double geoActual_ = (actual);                                                                       \
        const double geoExpected_ = (expected);                                                                        \
        if (!geotest::SameTo10Digits(geoActual_, geoExpected_))                                                        \
            QFAIL((QByteArray(#actual " to ten digits: ") + geotest::Describe(geoActual_, geoExpected_)).constData()); \
    } while (false)
