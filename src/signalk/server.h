// What the program knows of a Signal K server beyond one connection: the
// largest document it takes from one, the reason given when a server asks
// for a login, and the live stream's address in its discovery document
// (GET http://HOST:PORT/signalk). Used by the GPS link that reads the stream
// and by the marks put into the server's resources.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace signalk {

// Largest discovery document and stream message taken; larger ones are
// refused, so that a hostile server cannot make the program hold much.
inline constexpr qint64 kMaxMessage = 64 * 1024;

// The reason a server gives when it wants a login, completing
// "No GPS fix: <source> ...".
QString LoginNeeded();

// The stream's address from a discovery document; empty when the document
// names none usable (not JSON, no ws:// or wss:// address).
QUrl StreamUrl(const QByteArray& discovery);

}  // namespace signalk
