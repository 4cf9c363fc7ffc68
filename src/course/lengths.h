// Course length choices in meters or nautical miles.
// One nautical mile is 1852 meters.
#pragma once

#include "geo/real48.h"

#include <QString>
#include <QStringList>

namespace course {

// unit: 0 meters, any other value nautical miles.
inline QString LengthLabelCaption(int unit)
{
    return unit == 0 ? QStringLiteral("Length (M)") : QStringLiteral("Length (NM)");
}

// The offered lengths as item texts: in meters LengthMin, LengthMin+LengthStep,
// ... up to LengthMax; in nautical miles each meter value times 1/1852, held
// as Real48, in the general format cut to its first 5 characters (never into
// the whole part). With a step of 0 or less nothing is offered; at most
// kMaxLengthItems (course/course.h) items are built.
// Throws plat::ConvertError when a header line 3..5 is not a whole number.
QStringList LengthItems(const QStringList& header, int unit);

// A length text typed in the other unit, converted into `unit` and kept
// inside the first and last of `items`. Returns "" for an empty text.
// Throws plat::ConvertError when the text (or an item) is not a number.
QString CarryLengthText(const QString& oldText, int unit, const QStringList& items);

// The course length in nautical miles from the length field's value, as the
// field's leave check stores it: meters times 1/1852, or nautical miles as they are.
geo::Real48 LengthToNM(geo::Extended value, int unit);

}  // namespace course
