// The texts of bearings and distances, with the user's decimal separator.
//
// A variation is signed degrees, east positive.
#pragma once

#include "geodesy/measure.h"

#include <QString>

namespace geodesy {

// A bearing with one decimal, "0.0" to "359.9" (359.96 shows as 0.0).
QString BearingText(double bearingDeg);
// "-" when the measurement has no bearing.
QString TrueBearingText(const Measurement& m);
QString MagneticBearingText(const Measurement& m, double variationEastDeg);
// unit 0: whole meters ("1482"); unit 1: nautical miles with three decimals ("0.800").
QString DistanceText(double metres, int unit);
// Metres with one decimal ("3.2"), for the flat-earth differences.
QString MetresText(double metres);

// The magnetic bearing of a true bearing: true minus the east variation,
// 0 <= result < 360.
double MagneticBearing(double trueBearingDeg, double variationEastDeg);

}  // namespace geodesy
