#include "gps/steer.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace gps {

Leg Measure(double lat1, double lon1, double lat2, double lon2)
{
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    Leg leg;
    leg.distance = s12;
    leg.defined = s12 > 0;
    // Azimuths come in -180..180; shown as 0..360.
    leg.trueBearing = azi1 < 0 ? azi1 + 360 : azi1;
    if (leg.trueBearing >= 360)
        leg.trueBearing -= 360;
    return leg;
}

double SpeedTowards(const Fix& fix, double bearing)
{
    if (!std::isfinite(fix.speed) || !std::isfinite(fix.track))
        return kUnknown;
    constexpr double kRad = 3.14159265358979323846 / 180;
    return fix.speed * std::cos((fix.track - bearing) * kRad);
}

}  // namespace gps
