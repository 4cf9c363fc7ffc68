/*
 * Checks a fix's mode and coordinates, and writes its position as two texts.
 */
#include "gps/fix.h"

#include "geo/position.h"
#include "geo/real48.h"

namespace gps {

bool IsPlausible(const Fix& fix)
{
    // NaN, which an unfilled Fix holds, fails here; exactly 90 and 180 degrees pass.
    return (fix.mode == 2 || fix.mode == 3) && std::isfinite(fix.lat) && std::isfinite(fix.lon) &&
           std::fabs(fix.lat) <= 90 && std::fabs(fix.lon) <= 180;
}

PositionTexts FormatFix(const Fix& fix, int format)
{
    const geo::Real48 lat = geo::Real48::Store(static_cast<geo::Extended>(fix.lat));
    const geo::Real48 lon = geo::Real48::Store(static_cast<geo::Extended>(fix.lon));
    return {geo::FormatPosition(false, format, lat), geo::FormatPosition(true, format, lon)};
}

}  // namespace gps
