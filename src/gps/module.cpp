// The entry points of kelvane-gps.so, the module that brings the links to the
// window (see linkmaker.h).
#include "gps/linkmaker.h"
#include "platform/version.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT const char* kelvane_module_version() { return plat::kProgramVersion; }

Q_DECL_EXPORT const gps::Links* kelvane_gps_links() { return &gps::LinkedLinks(); }

}
