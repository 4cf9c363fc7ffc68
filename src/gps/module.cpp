// The entry points of kelvane-gps.so, the module that brings the links to the
// window (see linkmaker.h).
#include "gps/linkmaker.h"
#include "platform/modules.h"

#include <QtGlobal>

KELVANE_MODULE_VERSION_ENTRY

extern "C" {

Q_DECL_EXPORT const gps::Links* kelvane_gps_links() { return &gps::LinkedLinks(); }

}
