/*
 * Gives callers a table of two functions: one makes a link for a source, the other lists the
 * serial devices.
 */
#include "gps/gpsdlink.h"
#include "gps/linkmaker.h"
#include "gps/nmealink.h"

#include <QSerialPortInfo>

namespace gps {

namespace {

SourceLink* MakeLinkedLink(const SourceChoice& source, QObject* parent)
{
    if (source.kind == SourceKind::Gpsd)
        return new GpsdLink(source.host, source.port, parent);
    return new NmeaLink(source, parent);
}

QStringList LinkedSerialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        ports.append(port.systemLocation());
    return ports;
}

}  // namespace

const Links& LinkedLinks()
{
    // Built on the first call and shared by later ones, so the reference stays valid.
    static const Links links{&MakeLinkedLink, &LinkedSerialPorts};
    return links;
}

}  // namespace gps
