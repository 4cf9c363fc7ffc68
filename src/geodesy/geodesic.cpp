// Measurements on the WGS84 ellipsoid and their texts.
//
// GeographicLib gives azimuths in -180..180; they are brought into 0..360
// once, here, and every bearing the program shows goes through this file.
#include "geodesy/geodesic.h"

#include "geo/position.h"
#include "platform/convert.h"

#include <GeographicLib/Ellipsoid.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>

namespace geodesy {

namespace {

// Degrees into 0 <= b < 360; -0 becomes 0 so that no text shows "-0.0".
double Normalised(double degrees)
{
    double b = std::fmod(degrees, 360.0);
    if (b < 0)
        b += 360;
    if (b >= 360 || b == 0)
        b = 0;
    return b;
}

// Fixed decimals with the user's decimal separator; values are never negative.
QString Fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const QChar separator = plat::DecimalSeparator();
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

Measurement Measure(double lat1, double lon1, double lat2, double lon2)
{
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    if (!(s12 > 0))  // coincident points (and a NaN from a latitude beyond a pole)
        return {};
    return {s12, Normalised(azi1), true};
}

LatLon Destination(double lat, double lon, double trueBearingDeg, double distanceMetres)
{
    LatLon to;
    // LONG_UNROLL: the longitude changes continuously from `lon`, so that a
    // point across the 180th meridian compares with the calculation's
    // unwrapped longitudes.
    double azi2 = 0, s12 = 0, m12 = 0, M12 = 0, M21 = 0, S12 = 0;
    GeographicLib::Geodesic::WGS84().GenDirect(lat, lon, trueBearingDeg, false, distanceMetres,
                                                GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                                    GeographicLib::Geodesic::LONG_UNROLL,
                                                to.lat, to.lon, azi2, s12, m12, M12, M21, S12);
    return to;
}

// Geodesic polar coordinates about the origin O (distance r, azimuth t) have
// the metric ds^2 = dr^2 + m^2 dt^2, m the reduced length of the geodesic
// from O. On a sphere of the Gaussian curvature K0 = 1/(M N) at O, with M and
// N the ellipsoid's radii of curvature there, m = sin(r sqrt K0) / sqrt K0;
// on the ellipsoid m = r - K r^3 / 6 + ..., with K a mean of the curvature
// along the geodesic. K changes with the latitude by |dK/dphi| <= 2 e^2 K, so
// over distances up to r from O by at most 2 e^2 K r / M, and the two metrics
// differ relatively by at most e^2 r^3 / (3 M^2 N) < e^2 (r/a)^3. The
// distance between two points is then that of the sphere within the same
// factor: the haversine of the two polar positions on the sphere, with an
// error below gap * e^2 (r/a)^3 (2e-5 mm for a 100 m gap 20 km from O).
std::optional<double> DistanceNear(double originLat, double distance1, double bearing1, double distance2, double bearing2)
{
    constexpr double kLimitMetres = 1e-5;   // the largest error let through
    constexpr double kFarMetres = 100'000;  // beyond that the series above is not used
    const GeographicLib::Ellipsoid& earth = GeographicLib::Ellipsoid::WGS84();
    const double r = std::max(distance1, distance2);
    if (!(r <= kFarMetres))
        return std::nullopt;
    const double radius = std::sqrt(earth.MeridionalCurvatureRadius(originLat) * earth.TransverseCurvatureRadius(originLat));
    const double half = (distance1 - distance2) / (2 * radius);
    const double turn = std::sin((bearing1 - bearing2) * (M_PI / 360));
    const double h = std::sin(half) * std::sin(half) +
                     std::sin(distance1 / radius) * std::sin(distance2 / radius) * turn * turn;
    const double gap = 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
    const double relative = r / earth.EquatorialRadius();
    if (gap * earth.EccentricitySq() * relative * relative * relative > kLimitMetres)
        return std::nullopt;
    return gap;
}

std::optional<double> ReadShownPosition(const QString& text, bool longitude, int format)
{
    const geo::Real48 value = geo::ParsePosition(text, longitude, format);
    if (!geo::IsPositionFailure(value))
        return static_cast<double>(static_cast<geo::Extended>(value));
    if (geo::RoundToInt(value) != geo::kBadDegrees)
        return std::nullopt;

    // Degrees beyond the parser's limit: read the text with the degrees less
    // 180 (longitude) or 90 (latitude) and add them back on the text's side.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    int degrees = 0;
    if (dot < 0 || !plat::TryStrToInt(text.left(dot), degrees))
        return std::nullopt;
    const int limit = longitude ? 180 : 90;
    if (degrees < limit || degrees >= 2 * limit)
        return std::nullopt;
    const geo::Real48 rest = geo::ParsePosition(QString::number(degrees - limit) + text.mid(dot), longitude, format);
    if (geo::IsPositionFailure(rest))
        return std::nullopt;
    const double magnitude = limit + std::fabs(static_cast<double>(static_cast<geo::Extended>(rest)));
    if (!longitude && magnitude > 90)
        return std::nullopt;
    const bool negative = text.endsWith(QLatin1Char(longitude ? 'W' : 'S'));
    return negative ? -magnitude : magnitude;
}

QString BearingText(double bearingDeg)
{
    double rounded = std::round(Normalised(bearingDeg) * 10) / 10;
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
    return Normalised(trueBearingDeg - variationEastDeg);
}

VariationRead ParseVariation(const QString& text, double& variationEastDeg)
{
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n && IsAsciiDigit(t[i]))
        ++i;
    qsizetype digits = i;
    if (i < n && t[i] == plat::DecimalSeparator()) {
        ++i;
        while (i < n && IsAsciiDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    long double value = 0;
    if (digits == 0 || !plat::TryStrToFloat(t.left(i), value))
        return VariationRead::Unreadable;
    while (i < n && t[i] == QLatin1Char(' '))
        ++i;
    QChar letter;
    if (i < n) {
        letter = t[i].toUpper();
        if (letter != QLatin1Char('E') && letter != QLatin1Char('W'))
            return VariationRead::Unreadable;
        ++i;
    }
    if (i != n)
        return VariationRead::Unreadable;
    if (value > 180)
        return VariationRead::OutOfRange;
    if (letter.isNull() && value != 0)
        return VariationRead::Unreadable;
    variationEastDeg = letter == QLatin1Char('W') ? -static_cast<double>(value) : static_cast<double>(value);
    if (variationEastDeg == 0)
        variationEastDeg = 0;  // no -0
    return VariationRead::Ok;
}

QString VariationText(double variationEastDeg)
{
    if (variationEastDeg == 0)
        return QStringLiteral("0");
    return plat::FloatToStr(std::fabs(variationEastDeg)) + (variationEastDeg < 0 ? QStringLiteral(" W") : QStringLiteral(" E"));
}

calc::Validity VariationTyping(const QString& text)
{
    if (text.isEmpty())
        return calc::Validity::Normal;
    double east = 0;
    return ParseVariation(text, east) == VariationRead::Ok ? calc::Validity::Normal : calc::Validity::Silver;
}

calc::LeaveCheck VariationLeave(const QString& text)
{
    if (text.isEmpty())
        return {};
    double east = 0;
    calc::LeaveCheck check;
    switch (ParseVariation(text, east)) {
    case VariationRead::Ok:
        return check;
    case VariationRead::Unreadable:
        check.message = QStringLiteral("Format: DDD.D X where X is E(ast) or W(est)");
        check.messageFirst = true;
        break;
    case VariationRead::OutOfRange:
        check.message = QStringLiteral("Must be between 0 and 180 degrees");
        break;
    }
    check.colour = calc::Validity::Red;
    return check;
}

}  // namespace geodesy
