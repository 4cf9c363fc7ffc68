// Course plane geometry.
//
// Notation: the course plane has x to the right and y downward, the top being
// the direction the wind comes from. dx, dy are plane vectors (buoy minus
// reference) in plane units; a plane bearing is degrees clockwise from "up"
// (decreasing y); a compass bearing is degrees clockwise from north.
// east, north are offsets in the unit of the distance.
#pragma once

#include "geo/real48.h"

namespace geo {

// The Earth's radius in nautical miles: 21600/(2 pi), for which one minute of
// arc of a great circle is one nautical mile (then LongitudeFactor is
// 1/cos(latitude)).
extern const Extended kEarthRadiusNM;

struct Polar {
    Real48 distance;  // plane units, never negative
    Real48 bearing;   // plane bearing, 0 <= bearing < 360
};

struct Offsets {
    Real48 east;   // positive toward east
    Real48 north;  // positive toward north
};

// Plane vector to distance and plane bearing. Never divides by zero.
Polar VectorToPolar(Real48 dx, Real48 dy);

// Distance and compass bearing (0..360 degrees) to east and north components.
// The signs come from the bearing's range, not from sine and cosine.
Offsets PolarToOffsets(Real48 distance, Real48 bearing);

// Minutes of longitude per nautical mile of east-west distance at a latitude
// (signed degrees).
Real48 LongitudeFactor(Real48 latitude);

}  // namespace geo
