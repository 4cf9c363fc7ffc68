// Steering from the boat to a buoy: distance and true bearing on the WGS84
// ellipsoid, and the speed made good towards the buoy.
//
// Notation: lat, lon in signed degrees; distance in metres; bearings in
// degrees clockwise from true north, 0 <= bearing < 360; speeds in m/s.
#pragma once

#include "gps/fix.h"

namespace gps {

struct Leg {
    double distance = 0;
    double trueBearing = 0;
    bool defined = false;  // false when both points are the same (no bearing)
};

// The geodesic from (lat1, lon1) to (lat2, lon2).
Leg Measure(double lat1, double lon1, double lat2, double lon2);

// Speed over ground made good towards `bearing`: negative when moving away;
// NaN when the fix has no speed or no track.
double SpeedTowards(const Fix& fix, double bearing);

}  // namespace gps
