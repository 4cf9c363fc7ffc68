// The entry points of kelvane-geodesy.so, the module that brings GeographicLib
// to the window (see wgs84.h).
#include "geodesy/wgs84.h"
#include "platform/version.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT const char* kelvane_module_version() { return plat::kProgramVersion; }

Q_DECL_EXPORT const geodesy::Wgs84* kelvane_geodesy_wgs84() { return &geodesy::LinkedWgs84(); }
}
