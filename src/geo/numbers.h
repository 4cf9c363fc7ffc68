// The two number types of the program.
//
//   Extended  the intermediate type: every sum, product and function value
//             between two stores is evaluated in it. It must be the x87
//             80-bit format (64-bit significand, round to nearest); the
//             printed digits of a position depend on it.
//   Real48    the 6-byte stored real (real48.h): positions, the course
//             length, distances, bearings, offsets and every stored
//             intermediate. A value is rounded to it only where the code
//             says Real48::Store(...), so the order of stores is visible.
#pragma once

#include <limits>

namespace geo {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "GPS Kelvane needs long double with a 64-bit significand (x86-64 extended precision)");
static_assert(std::numeric_limits<Extended>::is_iec559, "extended type must follow IEEE arithmetic");

// Extended constants, written to more digits than the type holds so that the
// compiler rounds them once, to nearest.
inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
inline constexpr Extended kDegToRad = 0.0174532925199432957692369076848861271L;  // pi/180
inline constexpr Extended kRadToDeg = 57.2957795130823208767981548141051703L;    // 180/pi

}  // namespace geo
