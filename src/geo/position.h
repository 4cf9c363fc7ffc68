// Position texts: latitudes and longitudes as the user types and reads them.
//   format 0: "DD.MM,MMM X"  degrees, minutes, thousandths of a minute
//   format 1: "DD.MM.SS,S X" degrees, minutes, seconds, tenths of a second
// X is N or S for a latitude, E or W for a longitude. Values are signed
// degrees, north and east positive.
#pragma once

#include "geo/real48.h"

#include <QString>

#include <optional>

namespace geo {

// Failure codes of ParsePosition, returned in place of degrees; every result
// above 180 is a failure whose code is the result rounded to a whole number.
enum PositionFailure : int {
    kBadShape = 181,            // separator missing or a field not a whole number
    kBadLatitudeLetter = 182,   // latitude not followed by exactly "N" or "S"
    kBadLongitudeLetter = 183,  // longitude not followed by exactly "E" or "W"
    kBadDegrees = 184,          // above 89 (latitude) or 179 (longitude)
    kBadMinutes = 185,          // above 59
    kBadSeconds = 186,          // above 59 (format 1)
};

// format: 0 selects format 0, any other value format 1. Never throws.
Real48 ParsePosition(const QString& text, bool longitude, int format);

// True when a ParsePosition result is a failure code.
inline bool IsPositionFailure(Real48 value)
{
    return value > 180;
}

// Writes signed degrees as position text. format as above.
// Throws plat::MathError when the whole degrees do not fit 32 bits.
QString FormatPosition(bool longitude, int format, Real48 value);

// A position text as the grid shows it, taken apart. The grid's texts are
// FormatPosition's, and the flat calculation writes some beyond the parser's
// limits: longitudes of 180 degrees or more east or west (unwrapped across
// the 180th meridian, thousands of degrees close to a pole) and latitudes
// beyond a pole.
struct ShownPosition {
    qint64 degrees = 0;     // whole degrees, any number of them
    int minutes = 0;        // 0..59
    int thousandths = 0;    // format 0: thousandths of a minute, 0..999
    int seconds = 0;        // format 1: 0..59
    int tenths = 0;         // format 1: tenths of a second, 0..9
    int format = 0;         // the shape the text has
    bool negative = false;  // S or W
};

// The one reader of the grid's texts: "DD.MM,MMM X" (format 0) or
// "DD.MM.SS,S X" (format 1), the shape telling the format, with 1 to 10
// degree digits and exactly the digits FormatPosition writes in the other
// fields; X is N or S for a latitude, E or W for a longitude. Nothing for any
// other text, and for minutes or seconds above 59. Never throws.
std::optional<ShownPosition> ReadShownPosition(const QString& text, bool longitude);

// The signed degrees of a shown position, to the bit the value ParsePosition
// reads from the same text. Beyond the parser's limits, a longitude of 180 to
// 360 degrees (exclusive) and a latitude of exactly 90 are the degrees past
// 180 (or 90) read so, with 180 (or 90) added. Nothing for a latitude beyond
// a pole and a longitude of 360 degrees or more.
std::optional<double> ShownPositionDegrees(const ShownPosition& position, bool longitude);

// ReadShownPosition and ShownPositionDegrees; nothing as well when the text
// is not in `format` (0 format 0, any other value format 1).
std::optional<double> ReadShownDegrees(const QString& text, bool longitude, int format);

}  // namespace geo
