/*
 * Judges fixes by two tests of like build: one on distance from the last accepted position, one on
 * the receiver clock's offset from arrival time. A value that disagrees becomes a candidate, and a
 * long enough run of agreeing candidates replaces the reference. Both keep state from call to
 * call.
 */
#include "gps/fixfilter.h"

#include <algorithm>
#include <cmath>

namespace gps {

double FixFilter::RoughDistance(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRadius = 6371008.8;
    constexpr double kRad = 3.14159265358979323846 / 180;
    double dlon = std::fabs(lon2 - lon1);
    // From 179.9 to -179.9 the difference is 359.8, which becomes 0.2 degrees across the date
    // line.
    if (dlon > 180)
        dlon = 360 - dlon;
    const double x = dlon * kRad * std::cos((lat1 + lat2) / 2 * kRad);
    const double y = (lat2 - lat1) * kRad;
    return kRadius * std::sqrt(x * x + y * y);
}

bool FixFilter::Agrees(const Fix& from, const Fix& to)
{
    // After 2 s the limit is 50 + 100 * 2 = 250 m; a negative interval counts as zero.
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
    // Compared with the previous candidate, not the first, so a moving receiver can still complete
    // its run.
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

void FixFilter::Reset()
{
    *this = FixFilter();
}

qint64 ClockWatch::Between(qint64 fromMs, qint64 toMs)
{
    qint64 d = (toMs - fromMs) % kDayMs;
    // The remainder keeps its sign in C++: from 86399000 to 1000 gives -86398000, which becomes
    // 2000 here.
    if (d < 0)
        d += kDayMs;
    return d > kDayMs / 2 ? d - kDayMs : d;
}

ClockWatch::Verdict ClockWatch::Check(const Fix& fix)
{
    if (fix.receiverMs < 0)
        return Verdict::Steady;
    const qint64 offset = ((fix.receiverMs - fix.receivedMs) % kDayMs + kDayMs) % kDayMs;
    if (!haveOffset_ || std::abs(Between(offsetMs_, offset)) <= kSlackMs) {
        // Small changes are followed, so that a slow drift never adds up to a step.
        haveOffset_ = true;
        offsetMs_ = offset;
        candidateCount_ = 0;
        return Verdict::Steady;
    }
    if (candidateCount_ > 0 && std::abs(Between(candidateMs_, offset)) <= kSlackMs)
        ++candidateCount_;
    else
        candidateCount_ = 1;
    candidateMs_ = offset;
    if (candidateCount_ < kAgreeing)
        return Verdict::Held;
    // Must come before offsetMs_ is overwritten, or the step would be zero.
    takenMs_ = Between(offsetMs_, offset);
    offsetMs_ = offset;
    candidateCount_ = 0;
    return Verdict::Stepped;
}

}  // namespace gps
