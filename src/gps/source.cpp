/*
 * Describes a choice of position source for display, reads one from a command-line argument, and
 * loads and stores it in QSettings. Parsing and loading both begin with a default SourceChoice
 * (gpsd at localhost:2947) and overwrite what the input gives, so a host left out stays localhost.
 * Saving uses the same keys that loading reads and ends in KeepPrivate, which writes the settings
 * out and narrows the file's mode.
 */
#include "gps/source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace gps {

namespace {

const char kKind[] = "GPS/source";
const char kHost[] = "GPS/host";
const char kPort[] = "GPS/port";
const char kDevice[] = "GPS/device";
const char kBaud[] = "GPS/baud";
const char kToken[] = "GPS/token";

// "host:port", "host", ":port" or "[v6address]:port"; false for a bad port.
bool SplitHostPort(const QString& text, QString& host, quint16& port)
{
    // What the text leaves out keeps the caller's value: ":2948" leaves `host` alone and "boat"
    // leaves `port` alone, so both must hold defaults on entry. After a false return `host` may
    // already be changed, so the caller must drop both.
    QString rest = text;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // For "[::1]:3000" `close` is 4, the host becomes "::1" and ":3000" remains for the port.
        host = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
        if (rest.isEmpty())
            return !host.isEmpty();
        if (!rest.startsWith(QLatin1Char(':')))
            return false;
        rest = rest.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            host = rest;
            return !host.isEmpty();
        }
        if (colon > 0)
            host = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    bool ok = false;
    const uint value = rest.toUInt(&ok);
    // toUInt fails on an empty text, so "boat:" is refused; the wider type lets 70000 be read and
    // refused by range rather than wrapped in the cast.
    if (!ok || value == 0 || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return !host.isEmpty();
}

}  // namespace

QString SourceChoice::Describe() const
{
    // The brackets keep the colons of an IPv6 host apart from the port's, as in "[::1]:2947", a
    // form SplitHostPort reads back.
    const QString where = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
                          QLatin1Char(':') + QString::number(port);
    switch (kind) {
    case SourceKind::None:
        return QStringLiteral("no GPS source");
    case SourceKind::Gpsd:
        return QStringLiteral("gpsd at ") + where;
    case SourceKind::NmeaTcp:
        return QStringLiteral("NMEA at tcp://") + where;
    case SourceKind::NmeaSerial:
        return QStringLiteral("NMEA on %1 at %2 baud").arg(device).arg(baud);
    case SourceKind::SignalK:
        return QStringLiteral("Signal K at ") + where;
    }
    return {};
}

std::optional<SourceChoice> ParseSourceArgument(const QString& text, int baud)
{
    SourceChoice choice;
    if (text.startsWith(QLatin1Char('/'))) {
        if (baud <= 0)
            return std::nullopt;
        choice.kind = SourceKind::NmeaSerial;
        choice.device = text;
        choice.baud = baud;
        return choice;
    }
    QString rest = text;
    if (rest.startsWith(QLatin1String("tcp://"))) {
        choice.kind = SourceKind::NmeaTcp;
        choice.port = kNmeaTcpPort;
        rest = rest.mid(6);
    } else if (rest.startsWith(QLatin1String("signalk://"))) {
        choice.kind = SourceKind::SignalK;
        choice.port = kSignalKPort;
        rest = rest.mid(10);
        // A server must be named: "signalk://" alone is no source.
        if (rest.isEmpty())
            return std::nullopt;
    } else if (rest.startsWith(QLatin1String("gpsd://"))) {
        rest = rest.mid(7);
    }
    if (rest.isEmpty())
        return text.isEmpty() ? std::optional<SourceChoice>(choice) : std::nullopt;
    if (!SplitHostPort(rest, choice.host, choice.port))
        return std::nullopt;
    return choice;
}

SourceChoice LoadSource(QSettings& settings)
{
    SourceChoice choice;
    const QString kind = settings.value(kKind).toString();
    if (kind == QLatin1String("none")) {
        choice.kind = SourceKind::None;
        return choice;
    }
    const QString host = settings.value(kHost).toString();
    const uint port = settings.value(kPort).toUInt();
    const QString device = settings.value(kDevice).toString();
    const int baud = settings.value(kBaud).toInt();
    // An absent or unknown kind, or "serial" without a device, matches no branch and returns the
    // default gpsd source.
    if (kind == QLatin1String("gpsd") || kind == QLatin1String("tcp") || kind == QLatin1String("signalk")) {
        choice.kind = kind == QLatin1String("gpsd")  ? SourceKind::Gpsd
                      : kind == QLatin1String("tcp") ? SourceKind::NmeaTcp
                                                     : SourceKind::SignalK;
        const quint16 fallback = choice.kind == SourceKind::Gpsd      ? kGpsdPort
                                 : choice.kind == SourceKind::NmeaTcp ? kNmeaTcpPort
                                                                      : kSignalKPort;
        if (!host.isEmpty())
            choice.host = host;
        // toUInt gives 0 for a missing or unreadable port, so that and 70000 both take the kind's
        // own port.
        choice.port = port > 0 && port <= 65535 ? static_cast<quint16>(port) : fallback;
        if (choice.kind == SourceKind::SignalK)
            choice.token = settings.value(kToken).toString();
    } else if (kind == QLatin1String("serial") && !device.isEmpty()) {
        choice.kind = SourceKind::NmeaSerial;
        choice.device = device;
        choice.baud = baud > 0 ? baud : kDefaultBaud;
    }
    return choice;
}

void SaveSource(QSettings& settings, const SourceChoice& source)
{
    // Indexed by the value of SourceKind, so the order must follow the enum; LoadSource compares
    // with these same words.
    static const char* const kNames[] = {"none", "gpsd", "tcp", "serial", "signalk"};
    settings.setValue(kKind, QLatin1String(kNames[static_cast<int>(source.kind)]));
    settings.setValue(kHost, source.host);
    settings.setValue(kPort, source.port);
    settings.setValue(kDevice, source.device);
    settings.setValue(kBaud, source.baud);
    // Removing the key clears a token stored by an earlier save.
    if (source.token.isEmpty())
        settings.remove(kToken);
    else
        settings.setValue(kToken, source.token);
    KeepPrivate(settings);
}

void KeepPrivate(QSettings& settings)
{
    const QString path = settings.fileName();
    const bool file = !path.isEmpty();
    // Created empty with mode 0600 first: the settings are written through
    // a file beside it and renamed over it, which keeps the mode it finds.
    if (file && !QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile create(path);
        // NewOnly makes the open fail if the file has appeared since the check, so its contents
        // are not truncated.
        if (create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            create.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    settings.sync();
    // Set again after the write for a file that already existed with a wider mode.
    if (file && QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace gps
