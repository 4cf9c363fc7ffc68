// Course plane geometry. Every Real48::Store below is a rounding to the
// 6-byte real; the arithmetic between two stores stays in Extended, so the
// stores and their order decide the last digits of every printed position.
#include "geo/geometry.h"

#include "platform/errors.h"

#include <cmath>

namespace geo {

const Extended kEarthRadiusNM = 21600.0L / (2.0L * kPi);

namespace {

// Sine and cosine in extended precision; an argument of magnitude 2^63 or
// more gives 0. The library functions are accurate but take a slow path
// beyond pi/4, where nearly every bearing lies, so the argument is first
// reduced to [-pi/4, pi/4] by the nearest multiple k of pi/2. pi/2 is split in
// three parts, the first two of 32 bits, so that k * part is exact for the
// |k| < 2^20 used here and x - k * part1 is exact (the two are within a factor
// 2 of each other). After the store the results agree with the library's own
// reduction at every bearing tried.
constexpr Extended kTrigLimit = 0x1p63L;
constexpr Extended kReduceLimit = 0x1p20L;
constexpr Extended kHalfPi1 = 0xc90fdaa2p-31L;
constexpr Extended kHalfPi2 = 0x85a308d3p-65L;
constexpr Extended kHalfPi3 = 0x98cc51701b839a25p-132L;
constexpr Extended kTwoOverPi = 2 / kPi;

// x - k * pi/2 for the nearest k; quadrant = k mod 4.
Extended Reduce(Extended x, int& quadrant)
{
    const Extended k = std::rint(x * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

Extended Sin(Extended x)
{
    const Extended magnitude = std::fabs(x);
    if (magnitude >= kTrigLimit)
        return 0;
    if (magnitude >= kReduceLimit)
        return std::sin(x);
    int quadrant = 0;
    const Extended r = Reduce(x, quadrant);
    switch (quadrant) {
    case 0:
        return std::sin(r);
    case 1:
        return std::cos(r);
    case 2:
        return -std::sin(r);
    default:
        return -std::cos(r);
    }
}

Extended Cos(Extended x)
{
    const Extended magnitude = std::fabs(x);
    if (magnitude >= kTrigLimit)
        return 0;
    if (magnitude >= kReduceLimit)
        return std::cos(x);
    int quadrant = 0;
    const Extended r = Reduce(x, quadrant);
    switch (quadrant) {
    case 0:
        return std::cos(r);
    case 1:
        return -std::sin(r);
    case 2:
        return -std::cos(r);
    default:
        return std::sin(r);
    }
}

// Angle in degrees from a quadrant's first axis, for a ratio r = across/along
// of two positive components; offset is 0, 90, 180 or 270.
Real48 QuadrantBearing(Extended r, int offset)
{
    Real48 a = Real48::Store(std::atan(r));
    a = Real48::Store(a * kRadToDeg);
    if (offset != 0)
        a = Real48::Store(a + offset);
    return a;
}

}  // namespace

Polar VectorToPolar(Real48 dx, Real48 dy)
{
    // x: dx; n: the component toward decreasing y ("up" on the plane). Both
    // are stored values, read once (reading a Real48 is exact).
    Extended x = dx;
    Extended n = Real48::Store(-dy);

    if (x == 0 && n == 0)
        return {Real48::Store(0), Real48::Store(0)};
    if (x == 0)
        return {Real48::Store(std::fabs(n)), Real48::Store(n > 0 ? 0 : 180)};
    if (n == 0)
        return {Real48::Store(std::fabs(x)), Real48::Store(x > 0 ? 90 : 270)};

    Real48 bearing;
    if (x > 0 && n > 0) {
        bearing = QuadrantBearing(x / n, 0);
    } else if (x > 0) {  // n < 0
        n = Real48::Store(-n);
        bearing = QuadrantBearing(n / x, 90);
    } else if (n < 0) {  // x < 0
        x = Real48::Store(-x);
        n = Real48::Store(-n);
        bearing = QuadrantBearing(x / n, 180);
    } else {  // x < 0, n > 0
        x = Real48::Store(-x);
        bearing = QuadrantBearing(n / x, 270);
    }
    const Real48 distance = Real48::Store(std::sqrt(n * n + x * x));
    return {distance, bearing};
}

Offsets PolarToOffsets(Real48 distance, Real48 bearing)
{
    const Extended d = distance;
    const Extended degrees = bearing;
    // The halves are decided on the bearing in degrees, so that the tiny
    // remainders of sine and cosine at 90, 180, 270 and 360 get the sign of
    // the half they belong to rather than their own.
    const bool west = degrees > 180;
    const bool south = degrees >= 90 && degrees <= 270;

    const Extended b = Real48::Store(degrees * kDegToRad);
    Real48 north = Real48::Store(std::fabs(d * Cos(b)));
    if (south)
        north = Real48::Store(north * -1);
    Real48 east = Real48::Store(std::fabs(d * Sin(b)));
    if (west)
        east = Real48::Store(east * -1);
    return {east, north};
}

Real48 LongitudeFactor(Real48 latitude)
{
    const Real48 a = Real48::Store(std::fabs(latitude) * kDegToRad);
    Real48 t = Real48::Store(kEarthRadiusNM * Cos(a));  // radius of the parallel
    t = Real48::Store(t * 2 * kPi);                     // length of the parallel
    t = Real48::Store(t * (1.0L / 21600));              // one minute of longitude
    if (t == 0)
        throw plat::MathError(plat::ZeroDivideText());
    return Real48::Store(1 / t);
}

}  // namespace geo
