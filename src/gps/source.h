// Where the positions come from: gpsd at host:port, NMEA 0183 sentences over
// TCP at host:port, or NMEA 0183 from a serial device at a baud rate. The
// choice is the only thing the program keeps for the user (QSettings in the
// user's configuration folder); positions are never stored.
#pragma once

#include <QString>
#include <optional>

class QSettings;

namespace gps {

enum class SourceKind { None, Gpsd, NmeaTcp, NmeaSerial };

inline constexpr quint16 kGpsdPort = 2947;
inline constexpr quint16 kNmeaTcpPort = 10110;
inline constexpr int kDefaultBaud = 4800;

struct SourceChoice {
    SourceKind kind = SourceKind::Gpsd;
    QString host = QStringLiteral("localhost");
    quint16 port = kGpsdPort;
    QString device;  // serial only, e.g. /dev/ttyUSB0
    int baud = kDefaultBaud;

    // "gpsd at localhost:2947", "NMEA at tcp://boat.local:10110",
    // "NMEA on /dev/ttyUSB0 at 4800 baud", "no GPS source".
    QString Describe() const;
    friend bool operator==(const SourceChoice&, const SourceChoice&) = default;
};

// The command-line form: "HOST:PORT" (or "HOST", or ":PORT") of a gpsd,
// "tcp://HOST:PORT" for NMEA over TCP, a path starting with "/" for a serial
// device (at `baud`). Nothing for a text that is none of these.
std::optional<SourceChoice> ParseSourceArgument(const QString& text, int baud = kDefaultBaud);

// The stored choice; the default source (gpsd at localhost:2947) when none
// is stored or the stored one does not make sense.
SourceChoice LoadSource(QSettings& settings);
void SaveSource(QSettings& settings, const SourceChoice& source);

}  // namespace gps
