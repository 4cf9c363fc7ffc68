// The interface of the GPS links module (kelvane-gps.so, see
// platform/modules.h): the links to gpsd, to NMEA sources and to Signal K
// servers, and the outputs of the marks into the boat's chart systems, which
// need Qt Network, Qt WebSockets, Qt Positioning, Qt SerialPort and libgps.
#pragma once

#include "platform/modules.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

class QObject;

namespace gps {

class NmeaMarks;
class SignalKMarks;
class SourceLink;
struct SourceChoice;

class LinksInterface {
public:
    virtual ~LinksInterface() = default;
    // A new link to `source`, connecting at once.
    virtual SourceLink* MakeLink(const SourceChoice& source, QObject* parent) = 0;
    // The serial devices present now ("/dev/ttyUSB0", ...).
    virtual QStringList SerialPorts() = 0;
    // A new output of the marks into a Signal K server's resources, switched
    // off and without a server.
    virtual SignalKMarks* MakeSignalKMarks(QObject* parent) = 0;
    // A new output of the marks as NMEA 0183 sentences, not yet listening.
    virtual NmeaMarks* MakeNmeaMarks(QObject* parent) = 0;
};

}  // namespace gps

#define KELVANE_GPS_LINKS_IID KELVANE_MODULE_IID("GpsLinks")
Q_DECLARE_INTERFACE(gps::LinksInterface, KELVANE_GPS_LINKS_IID)
