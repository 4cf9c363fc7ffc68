// One position from the receiver and the texts made from it.
//
// Notation: lat, lon in signed degrees (north and east positive, WGS84);
// speed in metres per second over ground; track in degrees clockwise from
// true north; times in milliseconds of a monotonic clock (Client::NowMs).
#pragma once

#include <QString>
#include <cmath>
#include <limits>

namespace gps {

inline constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

struct Fix {
    double lat = kUnknown;
    double lon = kUnknown;
    int mode = 0;                          // 2 for a 2D fix, 3 for a 3D fix
    double horizontalAccuracy = kUnknown;  // metres, NaN when the source gives none
    double speed = kUnknown;               // m/s over ground
    double track = kUnknown;               // degrees true
    qint64 receivedMs = 0;                 // when it arrived
    qint64 receiverMs = -1;                // the receiver's own UTC time of day, -1 when it gave none
};

// True for a fix with a position on the Earth: both numbers finite and in
// range, mode 2 or 3. Everything else a source delivers is not a fix.
bool IsPlausible(const Fix& fix);

// Counts of what a source sent that the program did not take.
struct Counters {
    quint64 accepted = 0;        // sentences or reports that were read
    quint64 badChecksum = 0;     // NMEA sentences whose checksum does not match
    quint64 cut = 0;             // cut sentences: no checksum, no "$" start, two in one line
    quint64 badCoordinates = 0;  // position sentences whose coordinates are not in the NMEA form
    quint64 overlong = 0;        // lines over the longest a sentence can be (a line without end)
    quint64 binary = 0;          // lines with bytes that are not printable ASCII
    quint64 noFix = 0;           // sentences or reports that say there is no fix (status V)
    quint64 jumps = 0;           // fixes too far from the last one to be true
    quint64 badReports = 0;      // gpsd reports without a usable position (missing, wrong type, out of range)
    quint64 clockHeld = 0;       // fixes held back while a step of the receiver's clock was not yet confirmed

    quint64 Ignored() const
    {
        return badChecksum + cut + badCoordinates + overlong + binary + jumps + badReports + clockHeld;
    }
};

// The two position texts of a fix in a position format (0 "DD.MM,MMM X",
// 1 "DD.MM.SS,S X"), written by geo::FormatPosition from the fix rounded to
// the program's stored real: the texts a user would type for that position.
struct PositionTexts {
    QString latitude;
    QString longitude;
};
PositionTexts FormatFix(const Fix& fix, int format);

}  // namespace gps
