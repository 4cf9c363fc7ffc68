// Sharing the shown result with the mark boats: a small read-only web server
// on one address of this machine. Phones open http(s)://ADDRESS:PORT/TOKEN/
// and get a page (from the program's resources) that follows the result live
// over Server-Sent Events (/TOKEN/events), and the positions as JSON, GPX and
// CSV.
//
// Only GET is answered (405 otherwise); every request must carry the token
// of this start of sharing in its first path segment (403 with no content
// otherwise). The limits below keep one phone, or a stranger's, from
// starving the others or the window.
#pragma once

#include "calc/shownresult.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>
#include <optional>

class QHttpServerRequest;
class QTcpSocket;

namespace share {

struct ShareLimits {
    int maxLiveClients = 64;             // live links at once; one more gets 503 with the reason
    int maxConnections = 160;            // connections of any kind at once
    qint64 maxRequestBytes = 8192;       // a request (line and headers) longer than this gets 431
    int idleMs = 30000;                  // a connection that sends nothing this long is dropped
    qint64 maxUnsentBytes = 256 * 1024;  // a live client holding more unsent bytes is dropped
    int heartbeatMs = 15000;             // a comment line to every live client, so dead links show
};

struct ShareOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8080;  // 0: any free port (tests)
    bool https = false;
    QSslCertificate certificate;  // with https
    QSslKey key;
    ShareLimits limits;
};

class ShareServer : public QObject {
    Q_OBJECT

public:
    explicit ShareServer(QObject* parent = nullptr);
    ~ShareServer() override;

    // Listens on the options' address alone, with a new token. False, with
    // the reason in `error`, when it cannot ("port 8080 is in use ...").
    bool Start(const ShareOptions& options, QString* error);
    // Closes every connection; the token is forgotten.
    void Stop();
    bool IsRunning() const;

    // 32 hex digits (128 bits from the system's random source); empty when stopped.
    QByteArray Token() const { return token_; }
    quint16 Port() const;
    // The address to open: "http://192.168.1.5:8080/TOKEN/".
    QString Url() const;
    int LiveClients() const { return static_cast<int>(live_.size()); }

    // The result to show from now on; the live clients get it from the
    // event loop, so the caller does not wait for them.
    void Publish(const calc::ShownResult& shown);
    // The magnetic variation for the page's magnetic bearings, or none.
    void SetVariation(std::optional<double> variationEastDeg);

    // The files of the page, from the resources.
    static QByteArray PageFile(const QString& name);

signals:
    void LiveClientsChanged(int count);

private:
    class Http;
    class Gate;
    friend class Http;

    void Handle(const QHttpServerRequest& request, QTcpSocket* socket);
    void StartLive(QTcpSocket* socket);
    void SendToLive();
    void Heartbeat();
    void DropLive(QTcpSocket* socket);
    void Rebuild();

    ShareOptions options_;
    QByteArray token_;
    Http* http_ = nullptr;
    Gate* gate_ = nullptr;
    QList<QPointer<QTcpSocket>> live_;
    calc::ShownResult shown_;
    std::optional<double> variation_;
    QByteArray json_;   // the result as sent, indented
    QByteArray event_;  // the same as one event of the live link
    bool sendPending_ = false;
};

}  // namespace share
