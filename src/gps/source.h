// Where the positions come from: gpsd at host:port, NMEA 0183 sentences over
// TCP at host:port, NMEA 0183 from a serial device at a baud rate, or a
// Signal K server at host:port (with a device access token when it asks for
// a login). The choice is the only thing the program keeps for the user
// (QSettings in the user's configuration folder, readable by the user
// alone since it may hold the token); positions are never stored.
#pragma once

#include <QString>
#include <optional>

class QSettings;

namespace gps {

enum class SourceKind { None, Gpsd, NmeaTcp, NmeaSerial, SignalK };

inline constexpr quint16 kGpsdPort = 2947;
inline constexpr quint16 kNmeaTcpPort = 10110;
inline constexpr quint16 kSignalKPort = 3000;
inline constexpr int kDefaultBaud = 4800;

struct SourceChoice {
    SourceKind kind = SourceKind::Gpsd;
    QString host = QStringLiteral("localhost");
    quint16 port = kGpsdPort;
    QString device;  // serial only, e.g. /dev/ttyUSB0
    int baud = kDefaultBaud;
    QString token;  // Signal K only: a device access token, empty for none

    // "gpsd at localhost:2947", "NMEA at tcp://boat.local:10110",
    // "NMEA on /dev/ttyUSB0 at 4800 baud", "Signal K at boat.local:3000",
    // "no GPS source". Never the token.
    QString Describe() const;
    friend bool operator==(const SourceChoice&, const SourceChoice&) = default;
};

// The command-line form: "HOST:PORT" (or "HOST", or ":PORT") of a gpsd,
// "tcp://HOST:PORT" for NMEA over TCP, "signalk://HOST:PORT" (or
// "signalk://HOST", port 3000) for a Signal K server, a path starting with
// "/" for a serial device (at `baud`). Nothing for a text that is none of
// these.
std::optional<SourceChoice> ParseSourceArgument(const QString& text, int baud = kDefaultBaud);

// The stored choice; the default source (gpsd at localhost:2947) when none
// is stored or the stored one does not make sense.
SourceChoice LoadSource(QSettings& settings);
// Stores `source` and writes the settings file, then makes it readable and
// writable by the user alone (KeepPrivate).
void SaveSource(QSettings& settings, const SourceChoice& source);

// Writes `settings` to its file and gives the file the mode 0600; a file
// created by this write is created so, never readable by others first.
void KeepPrivate(QSettings& settings);

}  // namespace gps
