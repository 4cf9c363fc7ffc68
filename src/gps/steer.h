// Steering from the boat towards a buoy: the speed made good along a
// bearing. The bearing and distance themselves are geodesy::Measure's.
//
// Notation: bearings in degrees clockwise from true north; speeds in m/s.
#pragma once

#include "gps/fix.h"

namespace gps {

// Speed over ground made good towards `bearing`: negative when moving away;
// NaN when the fix has no speed or no track.
double SpeedTowards(const Fix& fix, double bearing);

}  // namespace gps
