// Measurements on the Earth: the one place where the program measures
// geodesics, on the WGS84 ellipsoid (GeographicLib).
//
// Notation: lat, lon are signed degrees (north and east positive); a
// longitude may lie outside -180..180 (the flat calculation writes them
// unwrapped across the 180th meridian). A true bearing is degrees clockwise
// from true north, 0 <= bearing < 360; a variation is signed degrees, east
// positive. Distances are metres unless a name says otherwise.
#pragma once

#include "calc/inputcheck.h"

#include <QString>

#include <optional>

namespace geodesy {

inline constexpr double kMetresPerNauticalMile = 1852;

// The geodesic from one point to another.
struct Measurement {
    double distanceMetres = 0;  // along the geodesic, never negative
    double trueBearingDeg = 0;  // initial azimuth, 0 <= b < 360; 0 when not defined
    bool defined = false;       // false for coincident points: they have no bearing
};

// WGS84 inverse problem. Coincident points give distance 0 and defined false.
// Lines from 1 m to 100 km are measured by MeasureShort, which agrees with
// the inverse problem to 5 um and 3e-8 degrees (up to 6e-7 degrees on lines
// of a few metres, from rounding); all others by MeasureInverse.
Measurement Measure(double lat1, double lon1, double lat2, double lon2);

// A point with what MeasureShort needs of it worked out once, for measuring
// many lines from and to it: its geocentric position, the sines and cosines
// that give the local east and north there, and the ellipsoid's curvatures.
struct Place {
    double lat = 0;
    double lon = 0;
    double x = 0, y = 0, z = 0;  // geocentric, metres
    double sinLat = 0, cosLat = 1, sinLon = 0, cosLon = 1;
    double meridianCurvature = 0;  // 1/M and 1/N: the curvatures of the meridian
    double primeCurvature = 0;     // and of the prime vertical, per metre
};
Place PlaceAt(double lat, double lon);

// Measure, from places.
Measurement Measure(const Place& from, const Place& to);

// The short-line method: from the chord between the two points in
// geocentric coordinates (see geodesic.cpp for the method and its error
// bound). Nothing when the line is shorter than 1 m or longer than 100 km,
// or a latitude lies beyond a pole.
std::optional<Measurement> MeasureShort(const Place& from, const Place& to);

// GeographicLib's Geodesic::Inverse, for every line.
Measurement MeasureInverse(double lat1, double lon1, double lat2, double lon2);

struct LatLon {
    double lat = 0;
    double lon = 0;
};

// WGS84 direct problem: the point `distanceMetres` from (lat, lon) along the
// geodesic that starts at `trueBearingDeg`. The longitude is continuous from
// `lon` (not wrapped into -180..180).
LatLon Destination(double lat, double lon, double trueBearingDeg, double distanceMetres);

// The geodesic distance between two points near each other, each given by
// its geodesic distance and true bearing from one `origin`: a few metres
// apart, a few kilometres from the origin (the flat calculation's position
// of a buoy and the ellipsoid's). Nothing when the points are too far from
// the origin or from each other for the result to be good to 0.01 mm;
// measure the distance with Measure then.
std::optional<double> DistanceNear(const Place& origin, double distance1, double bearing1, double distance2,
                                   double bearing2);

// A position text as the grid shows it, read with geo::ParsePosition in
// `format` (0 "DD.MM,MMM X", else "DD.MM.SS,S X"), to signed degrees. Also
// reads the texts the flat calculation writes beyond the parser's limits:
// longitudes of 180 degrees or more east or west, and a latitude of exactly
// 90 degrees. Nothing for any other text (a latitude beyond a pole, a text
// that is not a position). Texts in the shapes the program writes are read
// without the parser, to the same values.
std::optional<double> ReadShownPosition(const QString& text, bool longitude, int format);

// Texts, with the user's decimal separator.
// A bearing with one decimal, "0.0" to "359.9" (359.96 shows as 0.0).
QString BearingText(double bearingDeg);
// "-" when the measurement has no bearing.
QString TrueBearingText(const Measurement& m);
QString MagneticBearingText(const Measurement& m, double variationEastDeg);
// unit 0: whole meters ("1482"); unit 1: nautical miles with three decimals ("0.800").
QString DistanceText(double metres, int unit);
// Metres with one decimal ("3.2"), for the flat-earth differences.
QString MetresText(double metres);

// The magnetic bearing of a true bearing: true minus the east variation,
// 0 <= result < 360.
double MagneticBearing(double trueBearingDeg, double variationEastDeg);

// Magnetic variation texts: degrees 0..180 with E or W, e.g. "3.5 W", "2 E",
// "0"; spaces around the parts are allowed, the letter in either case, the
// decimal separator the user's. A variation of 0 needs no letter.
enum class VariationRead { Ok, Unreadable, OutOfRange };
VariationRead ParseVariation(const QString& text, double& variationEastDeg);
// "3.5 W", "2 E", "0": the shortest text that reads back to the value.
QString VariationText(double variationEastDeg);

// The checks of the variation field, as the main window checks its fields:
// while typing, silver for a text that is not valid (yet); on leaving, red and
// a message for a text that cannot be read or lies outside 0..180. An empty
// text is valid and means no variation.
calc::Validity VariationTyping(const QString& text);
calc::LeaveCheck VariationLeave(const QString& text);

}  // namespace geodesy
