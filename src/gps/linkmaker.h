// Where the client's links come from. The links to gpsd, to NMEA sources
// and to Signal K servers need Qt Network, Qt Positioning, Qt SerialPort and
// libgps; the window does
// not link those libraries but loads the links from a module of their own
// (kelvane-gps.so, see gps/linksinterface.h and platform/modules.h) when it
// first needs them, so that starting the program loads none of them. A
// program that links the links' plugin in (kelvane_gps) uses that instead.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace gps {

class NmeaMarks;
class SignalKMarks;
class SourceLink;
struct SourceChoice;

// A new link to `source`; or nothing, and `why` completes "No GPS fix:
// <source> ..." ("cannot be used: module kelvane-gps.so is not installed").
SourceLink* MakeLink(const SourceChoice& source, QObject* parent, QString* why);

// The serial devices present now; none when the module cannot be loaded.
QStringList SerialPorts();

// The outputs of the marks (gps/markoutputs.h); nothing, and `why` the
// reason, when the module cannot be used.
SignalKMarks* MakeSignalKMarks(QObject* parent, QString* why);
NmeaMarks* MakeNmeaMarks(QObject* parent, QString* why);

// The module's file.
inline constexpr char kModuleFileName[] = "kelvane-gps.so";

}  // namespace gps
