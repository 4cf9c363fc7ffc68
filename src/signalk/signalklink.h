// Positions from a Signal K server: its discovery document
// (GET http://HOST:PORT/signalk) names the live stream, a WebSocket on which
// the link subscribes to navigation.position of the own vessel. Malformed,
// oversized or foreign messages are counted and left out; a server that asks
// for a login is told apart so that the user can give a device access token.
// The link is one connection, as the other links: Client drops it and makes a
// new one to reconnect.
#pragma once

#include "gps/link.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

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

class SignalKLink : public gps::SourceLink {
    Q_OBJECT

public:
    static constexpr int kSilenceMs = 10000;
    static constexpr int kConnectMs = 5000;

    // Starts the discovery at once. `token`: a device access token, sent as
    // "Authorization: Bearer"; empty for none.
    SignalKLink(const QString& host, quint16 port, const QString& token, QObject* parent = nullptr);
    ~SignalKLink() override;
    gps::Counters Counts() const override { return counts_; }

    // Reads one stream message (public for the fuzz harness and the tests):
    // emits FixArrived for a position of the own vessel, counts the rest.
    void ReadMessage(const QByteArray& message);

private:
    void Discovered();
    void OpenStream(const QUrl& url);
    void Fail(const QString& why);

    QString token_;
    QUrl base_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> discovery_;
    QWebSocket* socket_ = nullptr;
    QTimer watchdog_;
    QString selfContext_;
    gps::Counters counts_;
    bool heard_ = false;
    bool failed_ = false;
};

}  // namespace signalk
