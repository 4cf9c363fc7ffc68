// Position texts: any text of up to 14 characters (the fields' limit) in both
// formats and both kinds. ParsePosition never throws; a valid result, written
// back with FormatPosition and read again, stays close to what was read:
//   format 0 rounds to the nearest thousandth of a minute, so the second
//            reading is within half a thousandth of a minute, and writing it
//            once more gives the same text;
//   format 1 truncates to the tenth of a second below, so the second reading
//            lies between the first and a tenth of a second nearer zero.
// Both allow a few units in the last place of a Real48 at 180 degrees for the
// stores on the way (about 3e-7 seconds), here 1e-6 seconds.
// A value that rounds to zero may be written with either letter ("5.-300,0 N"
// reads as a tiny negative value, written "00.00,000 S", which reads back as
// zero, written "00.00,000 N"): both writings are right, so the second
// writing is compared without its letter when every digit is zero.
// A written degree field beyond the kind's limit (a text such as
// "89.59,9999 N" reads as more than 90 degrees) must read again as a degrees
// failure.
#include "geo/position.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using geo::Extended;

constexpr Extended kSlackDegrees = 1e-6L / 3600;

// True when the text writes zero: no digit but 0.
bool WritesZero(const QString& written)
{
    for (const QChar c : written)
        if (c.isDigit() && c != u'0')
            return false;
    return true;
}

// The two writings name the same position: equal, or both zero and equal
// but for the hemisphere letter.
bool SameWriting(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return WritesZero(a) && a.size() == b.size() && a.chopped(1) == b.chopped(1);
}

[[noreturn]] void Fail(const char* what, const QString& text, bool longitude, int format, const QString& written)
{
    std::fprintf(stderr, "FINDING: %s: \"%s\" (%s, format %d) written as \"%s\"\n", what,
                 text.toLocal8Bit().constData(), longitude ? "longitude" : "latitude", format,
                 written.toLocal8Bit().constData());
    std::abort();
}

void Check(const QString& text, bool longitude, int format)
{
    const geo::Real48 value = geo::ParsePosition(text, longitude, format);
    const Extended v = value;
    if (!std::isfinite(v))
        Fail("a result that is not a number", text, longitude, format, QString());
    if (geo::IsPositionFailure(value))
        return;

    const QString written = geo::FormatPosition(longitude, format, value);
    const geo::Real48 again = geo::ParsePosition(written, longitude, format);
    const Extended r = again;

    const int degrees = written.section(u'.', 0, 0).toInt();
    if (degrees > (longitude ? 179 : 89)) {
        if (again != geo::Real48::Store(geo::kBadDegrees))
            Fail("degrees beyond the limit read again as something else", text, longitude, format, written);
        return;
    }
    if (geo::IsPositionFailure(again))
        Fail("a written position does not read again", text, longitude, format, written);
    const QChar letter = written.back();
    if (v < 0 && letter != (longitude ? u'W' : u'S'))
        Fail("a negative position written with the wrong letter", text, longitude, format, written);

    if (format == 0) {
        if (std::fabs(r - v) > 0.0005L / 60 + kSlackDegrees)
            Fail("format 0 moved by more than half a thousandth of a minute", text, longitude, format, written);
        const QString twice = geo::FormatPosition(longitude, format, again);
        if (!SameWriting(twice, written))
            Fail("format 0 changed when written a second time", text, longitude, format, twice);
    } else {
        const Extended lost = std::fabs(v) - std::fabs(r);
        if (lost < -kSlackDegrees || lost > 0.1L / 3600 + kSlackDegrees)
            Fail("format 1 moved by more than the tenth of a second below", text, longitude, format, written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 14)
        return 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int format = 0; format <= 1; ++format) {
        Check(text, false, format);
        Check(text, true, format);
    }
    return 0;
}
