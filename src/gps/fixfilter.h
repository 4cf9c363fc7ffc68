// Keeps impossible jumps out: a fix further from the last accepted one than
// a vessel can travel in the time between them is a glitch (a corrupt
// sentence with a good checksum, a receiver's cold-start guess) and is
// ignored. A receiver that really is somewhere else (moved while the program
// was not listening, or the first accepted fix was the glitch) reports the
// new place again and again: after kAgreeing fixes that agree with each
// other, the new place is taken.
#pragma once

#include "gps/fix.h"

namespace gps {

class FixFilter {
public:
    static constexpr double kSlackMetres = 50;              // receiver noise, always allowed
    static constexpr double kFastestMetresPerSecond = 100;  // about 190 knots
    static constexpr int kAgreeing = 5;

    // True when the fix is taken; false for a jump. Fix must be plausible.
    bool Accept(const Fix& fix);
    void Reset();

    // Metres between two positions, close enough for the test above
    // (equirectangular; the error is far below the slack at these distances).
    static double RoughDistance(double lat1, double lon1, double lat2, double lon2);
    // True when a vessel could have gone from one fix to the other.
    static bool Agrees(const Fix& from, const Fix& to);

private:
    bool haveLast_ = false;
    Fix last_;
    bool haveCandidate_ = false;
    Fix candidate_;
    int candidateCount_ = 0;
};

}  // namespace gps

namespace gps {

// Watches the receiver's clock against the time the fixes arrive. The
// difference between the two stays put while the receiver's clock runs; a
// jump of more than kSlackMs is a step of the receiver's clock (set by
// hand, a firmware fault, a replayed log). The fixes after a step are held
// back until kAgreeing of them agree on the new difference; then the step
// is taken. Fixes without a receiver time pass.
class ClockWatch {
public:
    static constexpr qint64 kSlackMs = 10000;  // delays of a gateway or a slow line
    static constexpr int kAgreeing = 3;
    static constexpr qint64 kDayMs = 86400000;

    enum class Verdict { Steady, Held, Stepped };
    // Fix must have its receivedMs set.
    Verdict Check(const Fix& fix);
    void Reset() { *this = ClockWatch(); }

    // The last step taken, in ms (negative: back); 0 when none was.
    qint64 TakenStepMs() const { return takenMs_; }
    // The step the held fixes show, while they are held; 0 otherwise.
    qint64 CheckedStepMs() const { return candidateCount_ > 0 ? Between(offsetMs_, candidateMs_) : 0; }

    // The shortest way from one difference to the other around the day, in ms.
    static qint64 Between(qint64 fromMs, qint64 toMs);

private:
    bool haveOffset_ = false;
    qint64 offsetMs_ = 0;  // receiver time of day minus arrival time, within a day
    qint64 candidateMs_ = 0;
    int candidateCount_ = 0;
    qint64 takenMs_ = 0;
};

}  // namespace gps
