/*
 * Forwards each request to the links module, which is asked for through plat::Module on every
 * call. When there is no module, the makers return null and the serial list is empty, so callers
 * must test the pointer.
 */
#include "gps/linkmaker.h"

#include "gps/linksinterface.h"
#include "platform/modules.h"

namespace gps {

namespace {

// The links to use; nothing, and the reason, when the module cannot be used.
LinksInterface* Links(QString* why)
{
    QString error;
    LinksInterface* links = plat::Module<LinksInterface>(kModuleFileName, &error);
    // SerialPorts passes a null `why`, as it has no reason to report; on success the text stays
    // untouched.
    if (!links && why)
        *why = QStringLiteral("cannot be used: ") + error;
    return links;
}

}  // namespace

SourceLink* MakeLink(const SourceChoice& source, QObject* parent, QString* why)
{
    LinksInterface* links = Links(why);
    return links ? links->MakeLink(source, parent) : nullptr;
}

QStringList SerialPorts()
{
    LinksInterface* links = Links(nullptr);
    return links ? links->SerialPorts() : QStringList();
}

SignalKMarks* MakeSignalKMarks(QObject* parent, QString* why)
{
    LinksInterface* links = Links(why);
    return links ? links->MakeSignalKMarks(parent) : nullptr;
}

NmeaMarks* MakeNmeaMarks(QObject* parent, QString* why)
{
    LinksInterface* links = Links(why);
    return links ? links->MakeNmeaMarks(parent) : nullptr;
}

}  // namespace gps
