/*
 * Gets the own vessel's position from a Signal K server in two steps: an HTTP request to /signalk
 * finds the stream's address, then a WebSocket subscribes to navigation.position. ReadMessage
 * checks what arrives and turns it into fixes or no-fix reports. One watchdog covers both steps,
 * first with the connect limit and, once the stream is open, with the silence limit. Trouble with
 * either connection ends in Fail, while a bad message is only counted.
 */
#include "gps/signalklink.h"

#include "signalk/server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <cmath>

namespace gps {

SignalKLink::SignalKLink(const QString& host, quint16 port, const QString& token, QObject* parent)
    : SourceLink(parent), token_(token)
{
    base_.setScheme(QStringLiteral("http"));
    base_.setHost(host);
    base_.setPort(port);
    network_ = new QNetworkAccessManager(this);

    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this,
            [this] { Fail(heard_ ? QStringLiteral("went silent") : QStringLiteral("does not answer")); });
    // Not restarted between the two steps, so discovery and the opening of the stream share one
    // kConnectMs.
    watchdog_.start(kConnectMs);

    QUrl url = base_;
    url.setPath(QStringLiteral("/signalk"));
    QNetworkRequest request(url);
    request.setTransferTimeout(kConnectMs);
    // A redirect is not followed, so the token in this request is not carried on to another
    // address; the reply's body has to name a stream like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!token_.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    discovery_ = network_->get(request);
    connect(discovery_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Stops a document that is too large while it is still arriving. The reply is disconnected
        // first because abort() emits finished, which would run Discovered.
        if (received > signalk::kMaxMessage && discovery_) {
            discovery_->disconnect(this);
            discovery_->abort();
            ++counts_.overlong;
            Fail(QStringLiteral("sends a discovery document larger than %1 bytes").arg(signalk::kMaxMessage));
        }
    });
    connect(discovery_, &QNetworkReply::finished, this, &SignalKLink::Discovered);
}

SignalKLink::~SignalKLink()
{
    // The socket is a child, deleted only after this class's own members are gone; its closing
    // must not call into them.
    if (socket_)
        socket_->disconnect(this);
}

void SignalKLink::Discovered()
{
    QNetworkReply* reply = discovery_;
    if (!reply || failed_)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the general error, since Qt reports these statuses as errors too and the
    // request to log in would be lost.
    if (status == 401 || status == 403) {
        Fail(signalk::LoginNeeded());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Fail(QStringLiteral("cannot be reached: %1").arg(reply->errorString()));
        return;
    }
    // One byte beyond the limit is enough to tell a document that is too large from one that just
    // fits.
    const QByteArray body = reply->read(signalk::kMaxMessage + 1);
    if (body.size() > signalk::kMaxMessage) {
        ++counts_.overlong;
        Fail(QStringLiteral("sends a discovery document larger than %1 bytes").arg(signalk::kMaxMessage));
        return;
    }
    const QUrl url = signalk::StreamUrl(body);
    if (url.isEmpty()) {
        ++counts_.badReports;
        Fail(QStringLiteral("is not a Signal K server (its /signalk names no stream)"));
        return;
    }
    OpenStream(url);
}

void SignalKLink::OpenStream(const QUrl& streamUrl)
{
    QUrl url = streamUrl;
    QUrlQuery query(url);
    // Replaces whatever subscription the server put into its address, so that the stream brings no
    // values before the request sent on connecting.
    query.removeAllQueryItems(QStringLiteral("subscribe"));
    query.addQueryItem(QStringLiteral("subscribe"), QStringLiteral("none"));
    url.setQuery(query);
    QNetworkRequest request(url);
    if (!token_.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());

    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Both limits are needed, as a message may come in several frames that are each small enough.
    // They are set before open() so that they hold from the first message.
    socket_->setMaxAllowedIncomingMessageSize(signalk::kMaxMessage);
    socket_->setMaxAllowedIncomingFrameSize(signalk::kMaxMessage);
    socket_->setReadBufferSize(signalk::kMaxMessage);
    connect(socket_, &QWebSocket::connected, this, [this] {
        emit Connected();
        // Asks for one path only, with a period in milliseconds, so about one position a second.
        // It has to wait for the connection, as a socket that is not open cannot send it.
        const QJsonObject subscribe{
            {QStringLiteral("context"), QStringLiteral("vessels.self")},
            {QStringLiteral("subscribe"),
             QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("navigation.position")},
                                    {QStringLiteral("period"), 1000}}}}};
        socket_->sendTextMessage(QString::fromUtf8(QJsonDocument(subscribe).toJson(QJsonDocument::Compact)));
        // The silence limit starts before any message has come; if none does, heard_ is still
        // false and the reason reads "does not answer".
        watchdog_.start(kSilenceMs);
    });
    connect(socket_, &QWebSocket::textMessageReceived, this,
            [this](const QString& message) { ReadMessage(message.toUtf8()); });
    connect(socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) { ++counts_.binary; });
    connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                // The status of a refused handshake is looked for in the error text, so that a
                // refused token gives the same message here as in discovery.
                const QString why = socket_->errorString();
                if (why.contains(QLatin1String("401")) || why.contains(QLatin1String("403")))
                    Fail(signalk::LoginNeeded());
                else if (socket_->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
                    Fail(QStringLiteral("sends messages larger than %1 bytes").arg(signalk::kMaxMessage));
                else
                    Fail(QStringLiteral("stream: %1").arg(why));
            });
    // May follow an error for the same loss; Fail has then disconnected the socket, so the first
    // reason stands.
    connect(socket_, &QWebSocket::disconnected, this, [this] {
        if (socket_->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
            ++counts_.overlong;
            Fail(QStringLiteral("sends messages larger than %1 bytes").arg(signalk::kMaxMessage));
        } else {
            Fail(QStringLiteral("closed the stream"));
        }
    });
    socket_->open(request);
}

void SignalKLink::ReadMessage(const QByteArray& message)
{
    if (!heard_) {
        heard_ = true;
        emit Heard();
    }
    // Any text message is a sign of life, even one refused below.
    if (socket_)
        watchdog_.start(kSilenceMs);
    if (message.size() > signalk::kMaxMessage) {
        ++counts_.overlong;
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        ++counts_.badReports;
        return;
    }
    // A whole message: the client tells "no position" from "nothing whole".
    emit SentenceArrived();
    const QJsonObject object = doc.object();
    // The hello names the own vessel ("vessels.urn:mrn:signalk:uuid:...").
    if (object.contains(QLatin1String("self")) && !object.contains(QLatin1String("updates"))) {
        // Stored with the "vessels." prefix, so that it compares directly with a delta's context:
        // "urn:x" becomes "vessels.urn:x".
        const QString self = object.value(QLatin1String("self")).toString();
        if (!self.isEmpty())
            selfContext_ = self.startsWith(QLatin1String("vessels.")) ? self : QStringLiteral("vessels.") + self;
        ++counts_.accepted;
        return;
    }
    const QJsonValue updates = object.value(QLatin1String("updates"));
    if (!updates.isArray()) {
        ++counts_.badReports;
        return;
    }
    // A delta without a context is about the own vessel.
    const QString context = object.value(QLatin1String("context")).toString(QStringLiteral("vessels.self"));
    // The own vessel may be named by the alias or by the name from the hello. Deltas about other
    // vessels are well formed, so they are passed over without being counted as bad.
    if (context != QLatin1String("vessels.self") && context != selfContext_)
        return;
    for (const QJsonValue& update : updates.toArray()) {
        // An update may carry only "meta" (units, descriptions): no values.
        const QJsonValue values = update.toObject().value(QLatin1String("values"));
        // Missing values are undefined and give an empty array below. A malformed update is
        // counted and skipped alone; the others in the message are still read.
        if (!update.isObject() || (!values.isUndefined() && !values.isArray())) {
            ++counts_.badReports;
            continue;
        }
        for (const QJsonValue& v : values.toArray()) {
            const QJsonObject entry = v.toObject();
            if (entry.value(QLatin1String("path")).toString() != QLatin1String("navigation.position"))
                continue;
            const QJsonValue value = entry.value(QLatin1String("value"));
            // An explicit null says that there is no position, which is no bad report. An entry
            // without a value is undefined rather than null and fails the number test below.
            if (value.isNull()) {
                ++counts_.noFix;
                emit NoFixReported();
                continue;
            }
            const QJsonObject position = value.toObject();
            const QJsonValue lat = position.value(QLatin1String("latitude"));
            const QJsonValue lon = position.value(QLatin1String("longitude"));
            if (!lat.isDouble() || !lon.isDouble() || !std::isfinite(lat.toDouble()) ||
                !std::isfinite(lon.toDouble()) || std::fabs(lat.toDouble()) > 90 || std::fabs(lon.toDouble()) > 180) {
                ++counts_.badReports;
                continue;
            }
            Fix fix;
            fix.lat = lat.toDouble();
            fix.lon = lon.toDouble();
            // No altitude is read from the position, so the fix is two-dimensional.
            fix.mode = 2;
            ++counts_.accepted;
            emit FixArrived(fix);
        }
    }
}

void SignalKLink::Fail(const QString& why)
{
    if (failed_)
        return;
    // Set before the connections are shut, so that a further call returns at once. Each is
    // disconnected before its abort(), whose signals would otherwise come back here or into
    // Discovered.
    failed_ = true;
    watchdog_.stop();
    if (discovery_) {
        discovery_->disconnect(this);
        discovery_->abort();
    }
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    // Emitted last, when the timer and both connections have stopped, so that a receiver finds
    // nothing of this link still running.
    emit Failed(why);
}

}  // namespace gps
