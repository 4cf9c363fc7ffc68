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

namespace gps {

class SignalKLink : public SourceLink {
    Q_OBJECT

public:
    static constexpr int kSilenceMs = 10000;
    static constexpr int kConnectMs = 5000;

    // Starts the discovery at once. `token`: a device access token, sent as
    // "Authorization: Bearer"; empty for none.
    SignalKLink(const QString& host, quint16 port, const QString& token, QObject* parent = nullptr);
    ~SignalKLink() override;
    Counters Counts() const override { return counts_; }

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
    Counters counts_;
    bool heard_ = false;
    bool failed_ = false;
};

}  // namespace gps
