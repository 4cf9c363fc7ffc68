// Measurements on the WGS84 ellipsoid and their texts.
//
// GeographicLib gives azimuths in -180..180; they are brought into 0..360
// once, here, and every bearing the program shows goes through this file.
#include "geodesy/geodesic.h"

#include "geo/position.h"
#include "platform/convert.h"

#include "geodesy/wgs84.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Reads the position texts in the shape the program writes them, "DD.MM,MMM X"
// and "DD.MM.SS,S X" (one to three digits a field, two for the minutes and
// seconds), without the general parser, and with its arithmetic, so that
// the value is the same to the bit. Nothing for every other text, and for
// fields the parser refuses (degrees, minutes or seconds out of range):
// those take the parser.
class PlainPositionReader {
public:
    explicit PlainPositionReader(const QString& text)
        : chars_(reinterpret_cast<const char16_t*>(text.utf16())), size_(text.size())
    {
    }

    std::optional<double> Read(bool longitude, int format)
    {
        int degrees = 0, minutes = 0;
        if (!Field(3, u'.', degrees) || degrees > (longitude ? 179 : 89))
            return std::nullopt;
        geo::Real48 value;
        if (format == 0) {
            int thousandths = 0;
            if (!Field(2, u',', minutes) || minutes > 59)
                return std::nullopt;
            const qsizetype start = at_;
            if (!Field(3, u' ', thousandths))
                return std::nullopt;
            // "5" is 500 thousandths, "05" 50, as the parser scales them.
            const qsizetype digits = at_ - 1 - start;
            if (digits == 1)
                thousandths *= 100;
            else if (digits == 2)
                thousandths *= 10;
            value = geo::Real48::Store(degrees + (minutes + thousandths * kThousandth) * kSixtieth);
        } else {
            int seconds = 0, tenths = 0;
            if (!Field(2, u'.', minutes) || minutes > 59 || !Field(2, u',', seconds) || seconds > 59 ||
                !Field(3, u' ', tenths))
                return std::nullopt;
            value = geo::Real48::Store((degrees + minutes * kSixtieth) + (seconds + tenths * kTenth) * kPerSecond);
        }
        if (at_ + 1 != size_)
            return std::nullopt;
        const char16_t letter = chars_[at_];
        if (letter == (longitude ? u'W' : u'S'))
            value = geo::Real48::Store(value * -1);
        else if (letter != (longitude ? u'E' : u'N'))
            return std::nullopt;
        return static_cast<double>(static_cast<geo::Extended>(value));
    }

private:
    // The constants of geo::ParsePosition.
    static constexpr geo::Extended kThousandth = 0.001L;
    static constexpr geo::Extended kTenth = 0.1L;
    static constexpr geo::Extended kSixtieth = 1.0L / 60;
    static constexpr geo::Extended kPerSecond = 1.0L / 3600;

    // One to `maxDigits` ASCII digits and then `separator`.
    bool Field(int maxDigits, char16_t separator, int& value)
    {
        const qsizetype start = at_;
        value = 0;
        while (at_ < size_ && chars_[at_] >= u'0' && chars_[at_] <= u'9' && at_ - start < maxDigits)
            value = value * 10 + (chars_[at_++] - u'0');
        if (at_ == start || at_ >= size_ || chars_[at_] != separator)
            return false;
        ++at_;
        return true;
    }

    const char16_t* chars_;
    qsizetype size_;
    qsizetype at_ = 0;
};

}  // namespace

Measurement MeasureInverse(double lat1, double lon1, double lat2, double lon2)
{
    double s12 = 0, azi1 = 0;
    Ellipsoid().inverse(lat1, lon1, lat2, lon2, &s12, &azi1);
    if (!(s12 > 0))  // coincident points (and a NaN from a latitude beyond a pole)
        return {};
    return {s12, Normalised(azi1), true};
}

Place PlaceAt(double lat, double lon)
{
    const Wgs84& wgs84 = Ellipsoid();
    const double kA = wgs84.equatorialRadius;
    const double kE2 = wgs84.eccentricitySq;
    Place p;
    p.lat = lat;
    p.lon = lon;
    wgs84.sincosd(lat, &p.sinLat, &p.cosLat);
    wgs84.sincosd(lon, &p.sinLon, &p.cosLon);
    const double w2 = 1 - kE2 * p.sinLat * p.sinLat;  // M = a (1 - e^2) / w^3, N = a / w
    const double w = std::sqrt(w2);
    // Geocentric::Forward at height 0, from the sines and cosines at hand.
    const double n = kA / w;
    p.z = (1 - kE2) * n * p.sinLat;
    p.x = n * p.cosLat;
    p.y = p.x * p.sinLon;
    p.x *= p.cosLon;
    p.meridianCurvature = w2 * w / (kA * (1 - kE2));
    p.primeCurvature = w / kA;
    return p;
}

// The short-line method, for lines of 1 m to 100 km. c is the length of the
// chord from P1 to P2 in geocentric coordinates: each coordinate is good to
// about an ulp (1e-9 m) and their differences are exact, so the chord is
// good to a few nanometres.
//
// Distance. Along an arc of constant curvature k, s = c (1 + (kc)^2/24 +
// 3 (kc)^4/640 + ...); the terms left out are below 1e-11 m at 100 km. A
// geodesic's curvature is the normal curvature of the ellipsoid in its
// direction, k = cos^2(a)/M + sin^2(a)/N; taken as the mean of its values at
// both ends in the chord's direction, what is left is of second order in
// the change of k along the line, a small part of e'^2 s (s/a)^4 (41 um at
// 100 km). Bound: 5 um at 100 km; the tests find at most 1 um there.
//
// Bearing. The chord's direction in the east-north plane of P1 is the
// azimuth of the normal section through P2. The geodesic leaves P1 at an
// angle to it of
//   -(e'^2/12) (c/N)^2 N k cos^2(phi) sin(2a) + (e'^2/24) (c/N)^3 sin(phi) cos(phi) sin(a)
// plus terms of the order e'^2 (c/N)^4, below 3e-8 degrees at 100 km (the
// tests find at most 3e-10); the two terms are added. Without them the
// angle is still at most e'^2 (c/N)^2 / 12, 8e-6 degrees at 100 km. The
// chord's few nanometres turn the bearing by at most 1e-8 / c radians, 6e-7
// degrees for the shortest line measured so (1 m). Bound: 3e-8 degrees plus
// that.
std::optional<Measurement> MeasureShort(const Place& from, const Place& to)
{
    constexpr double kShortestMetres = 1;
    constexpr double kLongestMetres = 100'000;
    const double kEp2 = Ellipsoid().eccentricitySq / (1 - Ellipsoid().eccentricitySq);
    if (!(std::fabs(from.lat) <= 90 && std::fabs(to.lat) <= 90))
        return std::nullopt;
    const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const double c = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(c >= kShortestMetres && c <= kLongestMetres))
        return std::nullopt;

    // The chord's east and north parts at either end, and the normal
    // curvature in its direction there.
    const auto east = [&](const Place& p) { return p.cosLon * dy - p.sinLon * dx; };
    const auto north = [&](const Place& p) { return p.cosLat * dz - p.sinLat * (p.cosLon * dx + p.sinLon * dy); };
    const auto curvature = [](const Place& p, double e, double n) {
        return (n * n * p.meridianCurvature + e * e * p.primeCurvature) / (e * e + n * n);
    };
    const double e1 = east(from), n1 = north(from);
    const double k1 = curvature(from, e1, n1);
    const double k = (k1 + curvature(to, east(to), north(to))) / 2;
    const double kc2 = (k * c) * (k * c);
    const double s = c * (1 + kc2 / 24 + 3 * kc2 * kc2 / 640);

    const double h = std::sqrt(e1 * e1 + n1 * n1);
    const double sinA = e1 / h, cosA = n1 / h;
    const double cn = c * from.primeCurvature;  // c / N
    const double turn = -kEp2 / 12 * cn * c * k1 * from.cosLat * from.cosLat * 2 * sinA * cosA +
                        kEp2 / 24 * cn * cn * cn * from.sinLat * from.cosLat * sinA;
    const double azimuth = std::atan2(e1, n1) + turn;
    return Measurement{s, Normalised(azimuth / (std::numbers::pi / 180)), true};
}

Measurement Measure(const Place& from, const Place& to)
{
    if (const std::optional<Measurement> m = MeasureShort(from, to))
        return *m;
    return MeasureInverse(from.lat, from.lon, to.lat, to.lon);
}

Measurement Measure(double lat1, double lon1, double lat2, double lon2)
{
    return Measure(PlaceAt(lat1, lon1), PlaceAt(lat2, lon2));
}

LatLon Destination(double lat, double lon, double trueBearingDeg, double distanceMetres)
{
    LatLon to;
    // The longitude changes continuously from `lon`, so that a point across
    // the 180th meridian compares with the calculation's unwrapped longitudes.
    Ellipsoid().direct(lat, lon, trueBearingDeg, distanceMetres, &to.lat, &to.lon);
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
std::optional<double> DistanceNear(const Place& origin, double distance1, double bearing1, double distance2, double bearing2)
{
    constexpr double kLimitMetres = 1e-5;   // the largest error let through
    constexpr double kFarMetres = 100'000;  // beyond that the series above is not used
    const double kA = Ellipsoid().equatorialRadius;
    const double kE2 = Ellipsoid().eccentricitySq;
    const double r = std::max(distance1, distance2);
    if (!(r <= kFarMetres))
        return std::nullopt;
    const double radius = 1 / std::sqrt(origin.meridianCurvature * origin.primeCurvature);
    const double half = (distance1 - distance2) / (2 * radius);
    const double turn = std::sin((bearing1 - bearing2) * (M_PI / 360));
    const double h = std::sin(half) * std::sin(half) +
                     std::sin(distance1 / radius) * std::sin(distance2 / radius) * turn * turn;
    const double gap = 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
    const double relative = r / kA;
    if (gap * kE2 * relative * relative * relative > kLimitMetres)
        return std::nullopt;
    return gap;
}

std::optional<double> ReadShownPosition(const QString& text, bool longitude, int format)
{
    if (const std::optional<double> plain = PlainPositionReader(text).Read(longitude, format))
        return plain;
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
