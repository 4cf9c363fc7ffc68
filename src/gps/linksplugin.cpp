// The GPS links as a plugin: built as the module kelvane-gps.so for the
// window, and linked in statically by the programs that always need them.
#include "gps/gpsdlink.h"
#include "gps/linksinterface.h"
#include "gps/nmealink.h"
#include "gps/source.h"

#include <QObject>
#include <QSerialPortInfo>

namespace gps {

class LinksPlugin : public QObject, public LinksInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_GPS_LINKS_IID)
    Q_INTERFACES(gps::LinksInterface)

public:
    SourceLink* MakeLink(const SourceChoice& source, QObject* parent) override
    {
        if (source.kind == SourceKind::Gpsd)
            return new GpsdLink(source.host, source.port, parent);
        return new NmeaLink(source, parent);
    }

    QStringList SerialPorts() override
    {
        QStringList ports;
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
            ports.append(port.systemLocation());
        return ports;
    }
};

}  // namespace gps

#include "linksplugin.moc"
