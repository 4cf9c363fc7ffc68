/*
 * Holds the one ellipsoid in use, either handed to SetWgs84 or loaded from the module by the first
 * Ellipsoid call; after a failed load the pointer stays null, so the next call tries again.
 */
#include "geodesy/wgs84.h"

#include "platform/errors.h"
#include "platform/modules.h"

namespace geodesy {

namespace {

const Wgs84* current = nullptr;

}  // namespace

void SetWgs84(const Wgs84& wgs84) { current = &wgs84; }

const Wgs84& Ellipsoid()
{
    if (!current) {
        QString error;
        const auto entry = plat::ModuleFunction<ModuleWgs84Function>(kModuleFileName, kModuleWgs84Symbol, &error);
        if (!entry)
            throw plat::Error(QStringLiteral("Cannot measure bearings and distances: %1.").arg(error));
        current = entry();
    }
    return *current;
}

}  // namespace geodesy
