// Decimal degrees of the position texts the grid shows.
//
// A file written for a plotter or a spreadsheet carries the position that the
// grid shows, not the unrounded value behind it: the text is read back exactly
// (geo::ReadShownPosition gives degrees, minutes and their fraction as whole
// numbers, taken over a common denominator) and written with 7 decimals, so
// that the plotter, rounding to the grid's thousandths of a minute or tenths
// of a second, shows the same digits.
#pragma once

#include "platform/errors.h"

#include <QString>

namespace exports {

// A position that cannot be written to a file (a latitude beyond a pole, a
// text that is not a position text). The text names the buoy and the value.
class ExportError : public plat::Error {
public:
    using plat::Error::Error;
};

// Signed decimal degrees of a shown text, "DD.MM,MMM X" or "DD.MM.SS,S X"
// (the shape tells the format), with 7 decimals and a point whatever the
// locale, "-" for south and west, never "-0.0000000". A latitude must lie in
// -90..90; a longitude is reduced into -180..180 (the grid shows longitudes
// unwrapped, "181.00,000 E" is -179). `name` is the buoy named in the error.
// Throws ExportError for a latitude beyond a pole or a text of another shape.
QString ShownDegrees(const QString& text, bool longitude, const QString& name);

}  // namespace exports
