// The entry points of kelvane-geodesy.so, the module that brings GeographicLib
// to the window (see wgs84.h).
#include "geodesy/wgs84.h"
#include "platform/modules.h"

#include <QtGlobal>

KELVANE_MODULE_VERSION_ENTRY

extern "C" {

Q_DECL_EXPORT const geodesy::Wgs84* kelvane_geodesy_wgs84() { return &geodesy::LinkedWgs84(); }
}
