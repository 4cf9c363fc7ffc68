// Position texts: latitudes and longitudes as the user types and reads them.
//   format 0: "DD.MM,MMM X"  degrees, minutes, thousandths of a minute
//   format 1: "DD.MM.SS,S X" degrees, minutes, seconds, tenths of a second
// X is N or S for a latitude, E or W for a longitude. Values are signed
// degrees, north and east positive.
#pragma once

#include "geo/real48.h"

#include <QString>

namespace geo {

// Failure codes of ParsePosition, returned in place of degrees; every result
// above 180 is a failure whose code is the result rounded to a whole number.
enum PositionFailure : int {
    kBadShape = 181,          // separator missing or a field not a whole number
    kBadLatitudeLetter = 182, // latitude not followed by exactly "N" or "S"
    kBadLongitudeLetter = 183,// longitude not followed by exactly "E" or "W"
    kBadDegrees = 184,        // above 89 (latitude) or 179 (longitude)
    kBadMinutes = 185,        // above 59
    kBadSeconds = 186,        // above 59 (format 1)
};

// format: 0 selects format 0, any other value format 1. Never throws.
Real48 ParsePosition(const QString& text, bool longitude, int format);

// True when a ParsePosition result is a failure code.
inline bool IsPositionFailure(Real48 value) { return value > 180; }

// Writes signed degrees as position text. format as above.
// Throws plat::MathError when the whole degrees do not fit 32 bits.
QString FormatPosition(bool longitude, int format, Real48 value);

}  // namespace geo
