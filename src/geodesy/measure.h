// Measurements on the Earth: the one place where the program measures
// geodesics, on the WGS84 ellipsoid, with GeographicLib's Geodesic::WGS84().
//
// Notation: lat, lon are signed degrees (north and east positive); a
// longitude may lie outside -180..180 (the flat calculation writes them
// unwrapped across the 180th meridian). A true bearing is degrees clockwise
// from true north, 0 <= bearing < 360. Distances are metres unless a name
// says otherwise.
#pragma once

namespace geodesy {

inline constexpr double kMetresPerNauticalMile = 1852;

// The geodesic from one point to another.
struct Measurement {
    double distanceMetres = 0;  // along the geodesic, never negative
    double trueBearingDeg = 0;  // initial azimuth, 0 <= b < 360; 0 when not defined
    bool defined = false;       // false for coincident points: they have no bearing
};

// The inverse problem (Geodesic::Inverse). Coincident points, and a latitude
// beyond a pole, give distance 0 and defined false.
Measurement Measure(double lat1, double lon1, double lat2, double lon2);

struct LatLon {
    double lat = 0;
    double lon = 0;
};

// The direct problem (Geodesic::Direct): the point `distanceMetres` from
// (lat, lon) along the geodesic that starts at `trueBearingDeg`. The
// longitude is continuous from `lon` (not wrapped into -180..180).
LatLon Destination(double lat, double lon, double trueBearingDeg, double distanceMetres);

// Degrees into 0 <= b < 360 (GeographicLib's azimuths lie in -180..180);
// -0 becomes 0 so that no text shows "-0.0".
double Bearing360(double degrees);

}  // namespace geodesy
