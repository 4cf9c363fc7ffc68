// The WGS84 ellipsoid's geodesic problems, as GeographicLib solves them. The
// window does not link GeographicLib: it loads it with the module
// kelvane-geodesy.so (see platform/modules.h) at its first measurement, so
// that starting the program does not load the library. Programs that link it
// (kelvane_geodesy_wgs84: the command-line tool, the tests of this folder)
// set it in place of the module.
#pragma once

namespace geodesy {

struct Wgs84 {
    // The inverse problem: distance (metres) and initial azimuth (-180..180).
    void (*inverse)(double lat1, double lon1, double lat2, double lon2, double* s12, double* azi1);
    // The direct problem, the longitude continuous from lon1.
    void (*direct)(double lat1, double lon1, double azi1, double s12, double* lat2, double* lon2);
    // Sine and cosine of degrees, exact for multiples of 90.
    void (*sincosd)(double degrees, double* sine, double* cosine);
    double equatorialRadius;  // metres
    double eccentricitySq;
};

// GeographicLib linked into this program (kelvane_geodesy_wgs84), to pass to SetWgs84.
const Wgs84& LinkedWgs84();

// Uses `wgs84` from now on instead of the module.
void SetWgs84(const Wgs84& wgs84);

// The one in use: the one set, else the module's, loaded at the first call.
// Throws plat::Error when the module cannot be used.
const Wgs84& Ellipsoid();

inline constexpr char kModuleFileName[] = "kelvane-geodesy.so";
inline constexpr char kModuleWgs84Symbol[] = "kelvane_geodesy_wgs84";
extern "C" {
using ModuleWgs84Function = const Wgs84* (*)();
}

}  // namespace geodesy
