#include "gps/fixfilter.h"

#include <algorithm>
#include <cmath>

namespace gps {

double FixFilter::RoughDistance(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRadius = 6371008.8;
    constexpr double kRad = 3.14159265358979323846 / 180;
    double dlon = std::fabs(lon2 - lon1);
    if (dlon > 180)
        dlon = 360 - dlon;
    const double x = dlon * kRad * std::cos((lat1 + lat2) / 2 * kRad);
    const double y = (lat2 - lat1) * kRad;
    return kRadius * std::sqrt(x * x + y * y);
}

bool FixFilter::Agrees(const Fix& from, const Fix& to) const
{
    const double seconds = std::max<qint64>(0, to.receivedMs - from.receivedMs) / 1000.0;
    return RoughDistance(from.lat, from.lon, to.lat, to.lon) <= kSlackMetres + kFastestMetresPerSecond * seconds;
}

bool FixFilter::Accept(const Fix& fix)
{
    if (!haveLast_ || Agrees(last_, fix)) {
        haveLast_ = true;
        last_ = fix;
        haveCandidate_ = false;
        candidateCount_ = 0;
        return true;
    }
    if (haveCandidate_ && Agrees(candidate_, fix))
        ++candidateCount_;
    else
        candidateCount_ = 1;
    haveCandidate_ = true;
    candidate_ = fix;
    if (candidateCount_ >= kAgreeing) {
        last_ = fix;
        haveCandidate_ = false;
        candidateCount_ = 0;
        return true;
    }
    return false;
}

void FixFilter::Reset() { *this = FixFilter(); }

}  // namespace gps
