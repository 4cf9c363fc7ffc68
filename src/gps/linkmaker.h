// Where the client's links come from. The links to gpsd and to NMEA sources
// need Qt Network, Qt Positioning, Qt SerialPort and libgps; the window does
// not link those libraries but loads the links from a module of their own
// (kelvane-gps.so, see platform/modules.h) when it first needs them, so that
// starting the program loads none of them. A program that links the links
// itself (the command-line tool) sets them in place of the module.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace gps {

class SourceLink;
struct SourceChoice;

// What the module (or a program linking the links) provides.
struct Links {
    // A new link to `source`, connecting at once.
    SourceLink* (*makeLink)(const SourceChoice& source, QObject* parent);
    // The serial devices present now ("/dev/ttyUSB0", ...).
    QStringList (*serialPorts)();
};

// The links built into this program (kelvane_gps_links), to pass to SetLinks.
const Links& LinkedLinks();

// Uses `links` from now on instead of the module.
void SetLinks(const Links& links);

// A new link to `source`; or nothing, and `why` completes "No GPS fix:
// <source> ..." ("cannot be used: module kelvane-gps.so is not installed").
SourceLink* MakeLink(const SourceChoice& source, QObject* parent, QString* why);

// The serial devices present now; none when the module cannot be loaded.
QStringList SerialPorts();

// The module and its entry, a function returning its Links.
inline constexpr char kModuleFileName[] = "kelvane-gps.so";
inline constexpr char kModuleLinksSymbol[] = "kelvane_gps_links";
extern "C" {
using ModuleLinksFunction = const Links* (*)();
}

}  // namespace gps
