// The ellipsoid of wgs84.h from GeographicLib.
#include "geodesy/wgs84.h"

#include <GeographicLib/Ellipsoid.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Math.hpp>

namespace geodesy {

namespace {

void Inverse(double lat1, double lon1, double lat2, double lon2, double* s12, double* azi1)
{
    double azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, *s12, *azi1, azi2);
}

void Direct(double lat1, double lon1, double azi1, double s12, double* lat2, double* lon2)
{
    // LONG_UNROLL: the longitude changes continuously from lon1, so that a
    // point across the 180th meridian compares with the calculation's
    // unwrapped longitudes.
    double azi2 = 0, outS12 = 0, m12 = 0, M12 = 0, M21 = 0, S12 = 0;
    GeographicLib::Geodesic::WGS84().GenDirect(lat1, lon1, azi1, false, s12,
                                                GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                                    GeographicLib::Geodesic::LONG_UNROLL,
                                                *lat2, *lon2, azi2, outS12, m12, M12, M21, S12);
}

void SinCosDegrees(double degrees, double* sine, double* cosine) { GeographicLib::Math::sincosd(degrees, *sine, *cosine); }

}  // namespace

const Wgs84& LinkedWgs84()
{
    static const Wgs84 wgs84{&Inverse, &Direct, &SinCosDegrees, GeographicLib::Geodesic::WGS84().EquatorialRadius(),
                             GeographicLib::Ellipsoid::WGS84().EccentricitySq()};
    return wgs84;
}

}  // namespace geodesy
