#include "geodesy/measure.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace geodesy {

double Bearing360(double degrees)
{
    double b = std::fmod(degrees, 360.0);
    if (b < 0)
        b += 360;
    if (b >= 360 || b == 0)
        b = 0;
    return b;
}

Measurement Measure(double lat1, double lon1, double lat2, double lon2)
{
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    if (!(s12 > 0))  // coincident points (and a NaN from a latitude beyond a pole)
        return {};
    return {s12, Bearing360(azi1), true};
}

LatLon Destination(double lat, double lon, double trueBearingDeg, double distanceMetres)
{
    // LONG_UNROLL: the longitude changes continuously from `lon`, so that a
    // point across the 180th meridian compares with the calculation's
    // unwrapped longitudes.
    LatLon to;
    double azi2 = 0, s12 = 0, m12 = 0, M12 = 0, M21 = 0, S12 = 0;  // not asked for
    GeographicLib::Geodesic::WGS84().GenDirect(
        lat, lon, trueBearingDeg, false, distanceMetres,
        GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE | GeographicLib::Geodesic::LONG_UNROLL,
        to.lat, to.lon, azi2, s12, m12, M12, M21, S12);
    return to;
}

}  // namespace geodesy
