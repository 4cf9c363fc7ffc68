// Timing of position text parsing and formatting and of the plane geometry.
#include "bench.h"

#include "geo/geometry.h"
#include "geo/position.h"

#include <QString>

// Inputs are built outside the timed bodies, and each result goes through Keep so that the
// optimiser cannot drop the call.
int main()
{
    using geo::Real48;

    const QString lat0 = QStringLiteral("55.40,123 N");
    const QString lon1 = QStringLiteral("009.05.07,2 W");
    bench::Measure("ParsePosition format 0", [&] { bench::Keep(geo::ParsePosition(lat0, false, 0)); });
    bench::Measure("ParsePosition format 1", [&] { bench::Keep(geo::ParsePosition(lon1, true, 1)); });

    // The parsed values feed the formatting timings, so these work on the same two positions as
    // the parsing ones.
    const Real48 lat = geo::ParsePosition(lat0, false, 0);
    const Real48 lon = geo::ParsePosition(lon1, true, 1);
    bench::Measure("FormatPosition format 0", [&] { bench::Keep(geo::FormatPosition(false, 0, lat)); });
    bench::Measure("FormatPosition format 1", [&] { bench::Keep(geo::FormatPosition(true, 1, lon)); });
    // The round trip in one body, to set against the separate format 0 timings of the two halves.
    bench::Measure("ParsePosition + FormatPosition",
                   [&] { bench::Keep(geo::FormatPosition(false, 0, geo::ParsePosition(lat0, false, 0))); });

    const Real48 dx = Real48::Store(-37.5L);
    const Real48 dy = Real48::Store(112.25L);
    bench::Measure("VectorToPolar", [&] { bench::Keep(geo::VectorToPolar(dx, dy)); });

    const Real48 distance = Real48::Store(0.8L);
    const Real48 bearing = Real48::Store(236.25L);
    bench::Measure("PolarToOffsets", [&] { bench::Keep(geo::PolarToOffsets(distance, bearing)); });

    bench::Measure("LongitudeFactor", [&] { bench::Keep(geo::LongitudeFactor(lat)); });

    // The latitude above in degrees: 55 + 40.123 / 60 = 55.6687166..., given as an Extended so
    // that the conversion to Real48 is what gets timed.
    const geo::Extended x = 55.668716666666L;
    bench::Measure("Real48::Store", [&] { bench::Keep(Real48::Store(x)); });
    return 0;
}
