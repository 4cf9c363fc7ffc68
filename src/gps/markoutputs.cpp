/*
 * Reads and writes the choice of mark outputs as "Marks/" keys in a QSettings. Loading starts from
 * OutputChoice's defaults and takes over a stored host, port or baud rate only if it is usable, so
 * missing entries still give a complete choice.
 */
#include "gps/markoutputs.h"

#include <QSettings>

namespace gps {

namespace {

quint16 Port(const QVariant& value, quint16 fallback)
{
    // toUInt gives 0 for a missing or non-numeric value, which ends in the fallback. The range is
    // tested before the cast, which would turn 70000 into 4464.
    const uint port = value.toUInt();
    return port > 0 && port <= 65535 ? static_cast<quint16>(port) : fallback;
}

}  // namespace

OutputChoice LoadOutputs(QSettings& settings)
{
    OutputChoice o;
    o.signalKMarks = settings.value("Marks/signalk").toBool();
    const QString host = settings.value("Marks/host").toString();
    if (!host.isEmpty())
        o.signalKHost = host;
    o.signalKPort = Port(settings.value("Marks/port"), kSignalKPort);
    o.signalKToken = settings.value("Marks/token").toString();
    o.nmeaOut = settings.value("Marks/nmea").toBool();
    o.nmeaPort = Port(settings.value("Marks/nmeaPort"), kNmeaTcpPort);
    o.nmeaDevice = settings.value("Marks/nmeaDevice").toString();
    const int baud = settings.value("Marks/nmeaBaud").toInt();
    o.nmeaBaud = baud > 0 ? baud : kDefaultBaud;
    return o;
}

void SaveOutputs(QSettings& settings, const OutputChoice& o)
{
    settings.setValue("Marks/signalk", o.signalKMarks);
    settings.setValue("Marks/host", o.signalKHost);
    settings.setValue("Marks/port", o.signalKPort);
    // Removing the key keeps a token saved earlier from staying in the file.
    if (o.signalKToken.isEmpty())
        settings.remove("Marks/token");
    else
        settings.setValue("Marks/token", o.signalKToken);
    settings.setValue("Marks/nmea", o.nmeaOut);
    settings.setValue("Marks/nmeaPort", o.nmeaPort);
    settings.setValue("Marks/nmeaDevice", o.nmeaDevice);
    settings.setValue("Marks/nmeaBaud", o.nmeaBaud);
    KeepPrivate(settings);
}

}  // namespace gps
