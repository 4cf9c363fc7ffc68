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
    static constexpr double kSlackMetres = 50;         // receiver noise, always allowed
    static constexpr double kFastestMetresPerSecond = 100;  // about 190 knots
    static constexpr int kAgreeing = 5;

    // True when the fix is taken; false for a jump. Fix must be plausible.
    bool Accept(const Fix& fix);
    void Reset();

    // Metres between two positions, close enough for the test above
    // (equirectangular; the error is far below the slack at these distances).
    static double RoughDistance(double lat1, double lon1, double lat2, double lon2);

private:
    bool Agrees(const Fix& from, const Fix& to) const;

    bool haveLast_ = false;
    Fix last_;
    bool haveCandidate_ = false;
    Fix candidate_;
    int candidateCount_ = 0;
};

}  // namespace gps
