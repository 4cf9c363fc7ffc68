// The interface of the GPS links module (kelvane-gps.so, see
// platform/modules.h): the links to gpsd and to NMEA sources, which need Qt
// Network, Qt Positioning, Qt SerialPort and libgps.
#pragma once

#include "platform/modules.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

class QObject;

namespace gps {

class SourceLink;
struct SourceChoice;

class LinksInterface {
public:
    virtual ~LinksInterface() = default;
    // A new link to `source`, connecting at once.
    virtual SourceLink* MakeLink(const SourceChoice& source, QObject* parent) = 0;
    // The serial devices present now ("/dev/ttyUSB0", ...).
    virtual QStringList SerialPorts() = 0;
};

}  // namespace gps

#define KELVANE_GPS_LINKS_IID KELVANE_MODULE_IID("GpsLinks")
Q_DECLARE_INTERFACE(gps::LinksInterface, KELVANE_GPS_LINKS_IID)
