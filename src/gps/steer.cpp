/*
 * Projects the fix's velocity onto a bearing: 5 m/s on track 090 towards 030 gives 2.5.
 */
#include "gps/steer.h"

#include <cmath>

namespace gps {

double SpeedTowards(const Fix& fix, double bearing)
{
    if (!std::isfinite(fix.speed) || !std::isfinite(fix.track))
        return kUnknown;
    constexpr double kRad = 3.14159265358979323846 / 180;
    return fix.speed * std::cos((fix.track - bearing) * kRad);
}

}  // namespace gps
