#include "gps/linkmaker.h"

#include "platform/modules.h"

#include <optional>

namespace gps {

namespace {

std::optional<Links> linked;

// The links to use; nothing, and the reason, when the module cannot be used.
const Links* CurrentLinks(QString* why)
{
    if (linked)
        return &*linked;
    QString error;
    const auto entry = plat::ModuleFunction<ModuleLinksFunction>(kModuleFileName, kModuleLinksSymbol, &error);
    if (!entry) {
        if (why)
            *why = QStringLiteral("cannot be used: ") + error;
        return nullptr;
    }
    return entry();
}

}  // namespace

void SetLinks(const Links& links) { linked = links; }

SourceLink* MakeLink(const SourceChoice& source, QObject* parent, QString* why)
{
    const Links* links = CurrentLinks(why);
    return links ? links->makeLink(source, parent) : nullptr;
}

QStringList SerialPorts()
{
    const Links* links = CurrentLinks(nullptr);
    return links ? links->serialPorts() : QStringList();
}

}  // namespace gps
