/*
 * Serves the last published result over HTTP or HTTPS to clients that know the token. Gate accepts
 * and limits connections, Http passes each parsed request to ShareServer::Handle, and Handle
 * answers from prepared bytes, resources or the grid. Publish rebuilds those bytes and queues one
 * send to the sockets in live_, which StartLive fills and DropLive empties. Start sets the server,
 * gate and token together, and Stop clears them together, while the result outlives both, so a
 * restart serves it again.
 */
#include "share/shareserver.h"

#include "course/course.h"
#include "export/positionfiles.h"
#include "export/sheetinfo.h"
#include "share/positionsjson.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/crypto.h>

#include <array>
#include <utility>

namespace share {

namespace {

// Must stay a multiple of 4: NewToken fills whole 32-bit words and then reads this many bytes from
// them.
constexpr int kTokenBytes = 16;
// Properties set on each socket: whether it has become a live stream, and how many bytes came in
// since the last answer. They tie StartLive to the checks in Gate::Watch.
const char* const kLiveProperty = "kelvaneLive";
const char* const kReceivedProperty = "kelvaneReceived";

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// Headers of every answer: nothing from elsewhere may run or load, types are
// not guessed, the address (it holds the token) is sent nowhere, and nothing
// is kept in a cache.
QByteArray CommonHeaders()
{
    // With 'self' and no inline allowance, script and style written inside the page would be
    // blocked, so they have to be served as files of their own. connect-src is what lets the page
    // open the event stream.
    return QByteArrayLiteral(
        "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
        "X-Content-Type-Options: nosniff\r\n"
        "Referrer-Policy: no-referrer\r\n"
        "X-Frame-Options: DENY\r\n"
        "Cache-Control: no-store\r\n");
}

QByteArray StatusLine(int status)
{
    // A status not listed below keeps an empty reason, which still makes a valid status line.
    const char* reason = "";
    switch (status) {
    case 200:
        reason = "OK";
        break;
    case 301:
        reason = "Moved Permanently";
        break;
    case 403:
        reason = "Forbidden";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 405:
        reason = "Method Not Allowed";
        break;
    case 408:
        reason = "Request Timeout";
        break;
    case 431:
        reason = "Request Header Fields Too Large";
        break;
    case 500:
        reason = "Internal Server Error";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    default:
        break;
    }
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

// One whole answer; with `close` the connection ends after it.
void Reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, const Headers& extra = {},
           bool close = false)
{
    // Extra headers are copied in as they are, so their values must hold no line breaks.
    // Content-Length tells the client where the body ends when the connection stays open for
    // another request.
    QByteArray head = StatusLine(status) + CommonHeaders();
    if (!type.isEmpty())
        head += "Content-Type: " + type + "\r\n";
    for (const auto& [key, value] : extra)
        head += key + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    socket->write(head + "\r\n" + body);
    // disconnectFromHost sends what is still queued before it closes; abort would throw the answer
    // away.
    if (close)
        socket->disconnectFromHost();
}

// Same length is not secret (the token's is fixed); the bytes are compared
// in constant time.
bool SameToken(const QByteArray& given, const QByteArray& token)
{
    // An empty token, as after Stop, matches nothing. The sizes must be compared first, because
    // CRYPTO_memcmp reads the same number of bytes from both sides.
    return !token.isEmpty() && given.size() == token.size() &&
           CRYPTO_memcmp(given.constData(), token.constData(), static_cast<size_t>(token.size())) == 0;
}

QByteArray NewToken()
{
    // 16 bytes make four words, and toHex doubles them to 32 characters that need no escaping in
    // an address.
    std::array<quint32, kTokenBytes / 4> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return QByteArray(reinterpret_cast<const char*>(words.data()), kTokenBytes).toHex();
}

exports::SheetInfo InfoOf(const calc::ShownResult& shown)
{
    exports::SheetInfo info;
    info.courseType = shown.inputs.course;
    info.courseTitle = shown.courseHeader.value(course::kCourseTitle);
    info.wind = shown.inputs.wind;
    info.reference = shown.inputs.reference;
    info.length = shown.inputs.length;
    info.unit = shown.distanceUnit;
    info.refLatitude = shown.inputs.latitude;
    info.refLongitude = shown.inputs.longitude;
    info.format = shown.positionFormat;
    // Local time for the exported files, where the JSON gives the same moment in UTC.
    info.time = shown.calculatedAt.toLocalTime();
    return info;
}

}  // namespace

// QHttpServer's parser and connection handling; every parsed request comes
// to ShareServer::Handle. WebSocket upgrades are not taken: with no one
// listening for them the server closes such a connection.
class ShareServer::Http : public QAbstractHttpServer {
public:
    Http(ShareServer* owner) : QAbstractHttpServer(owner), owner_(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // Handle answers every request itself, unknown paths included, so this reports each one as
        // taken.
        owner_->Handle(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override
    {
        Reply(socket, 404, {}, {}, {}, true);
    }

private:
    ShareServer* owner_;
};

// The listening socket. Every connection is watched before the HTTP server
// sees it: the count of connections, the size of a request, the time without
// a byte from the client, and for HTTPS the handshake.
class ShareServer::Gate : public QTcpServer {
public:
    Gate(const ShareOptions& options, QObject* parent) : QTcpServer(parent), options_(options) {}

protected:
    // Overrides the base class, so the HTTP server learns of a connection only through
    // addPendingConnection. A plain socket is handed over at once, a TLS one only after its
    // handshake, so the parser never meets encrypted bytes.
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (options_.https) {
            auto* ssl = new QSslSocket(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(options_.certificate);
            config.setPrivateKey(options_.key);
            // Clients are not asked for a certificate; the token in the path is what admits them.
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(config);
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
        }
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        if (open_ >= options_.limits.maxConnections) {
            Reply(socket, 503, "text/plain; charset=utf-8", "too many connections: try again later\n", {}, true);
            return;
        }
        // Counted from here until the socket is destroyed, handshake included. The refusal above
        // returns before both the increment and the matching decrement, so a refused socket never
        // changes the count.
        ++open_;
        connect(socket, &QObject::destroyed, this, [this] { --open_; });
        Watch(socket);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
            connect(ssl, &QSslSocket::encrypted, this, [this, ssl] { addPendingConnection(ssl); });
            connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->abort(); });
            ssl->startServerEncryption();
        } else {
            addPendingConnection(socket);
        }
    }

private:
    // Connected before the HTTP server's own handler, so it sees each piece
    // of a request first.
    void Watch(QTcpSocket* socket)
    {
        // Owned by the socket and so gone with it. It is already running during the TLS handshake,
        // which ends a connection that never completes it.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(options_.limits.idleMs);
        // A live client has nothing more to send after its request, so silence does not end it;
        // SendToLive and Heartbeat watch its unsent bytes instead.
        connect(idle, &QTimer::timeout, socket, [socket] {
            if (!socket->property(kLiveProperty).toBool())
                socket->abort();
        });
        idle->start();
        // Slots run in the order they were connected, so reading everything here leaves the HTTP
        // server's later slot nothing to parse.
        connect(socket, &QIODevice::readyRead, socket, [this, socket, idle] {
            idle->start();
            // The server reads all that came at each call; what came since
            // the last answer is one request (no request here has a body).
            const qint64 received = socket->property(kReceivedProperty).toLongLong() + socket->bytesAvailable();
            socket->setProperty(kReceivedProperty, received);
            if (received > options_.limits.maxRequestBytes || socket->property(kLiveProperty).toBool()) {
                socket->readAll();  // nothing of it reaches the server
                if (!socket->property(kLiveProperty).toBool())
                    Reply(socket, 431, "text/plain; charset=utf-8", "request too large\n", {}, true);
            }
        });
        // Once an answer starts to leave, the next bytes belong to a new request, so a connection
        // kept open is not charged for its earlier ones.
        connect(socket, &QIODevice::bytesWritten, socket, [socket] { socket->setProperty(kReceivedProperty, 0); });
    }

    const ShareOptions options_;
    int open_ = 0;
};

ShareServer::ShareServer(QObject* parent) : QObject(parent)
{
    // Gives json_ and event_ a valid "nothing shown" content before the first Publish.
    Rebuild();
}

ShareServer::~ShareServer()
{
    Stop();
}

bool ShareServer::Start(const ShareOptions& options, QString* error)
{
    // Stopping first means a failed Start leaves the server stopped, even if it was running
    // before.
    Stop();
    options_ = options;
    if (options.https && (options.certificate.isNull() || options.key.isNull())) {
        if (error)
            *error = QStringLiteral("HTTPS needs a certificate and its key");
        return false;
    }
    auto* http = new Http(this);
    auto* gate = new Gate(options_, nullptr);
    if (!gate->listen(options.address, options.port)) {
        if (error) {
            const QString where = options.address.toString() + QLatin1Char(':') + QString::number(options.port);
            *error =
                gate->serverError() == QAbstractSocket::AddressInUseError
                    ? QStringLiteral("Port %1 is in use by another program; choose another port.").arg(options.port)
                    : QStringLiteral("Cannot listen on %1: %2").arg(where, gate->errorString());
        }
        // Until bind the gate has no owner, so it is deleted by hand, and only after its error
        // text has been read. The members are still null here, so IsRunning stays false.
        delete gate;
        delete http;
        return false;
    }
    http->bind(gate);  // the HTTP server now owns the gate
    http_ = http;
    gate_ = gate;
    token_ = NewToken();
    // A child of http_, so Stop ends the heartbeat by deleting the server.
    auto* heartbeat = new QTimer(http_);
    connect(heartbeat, &QTimer::timeout, this, &ShareServer::Heartbeat);
    heartbeat->start(options_.limits.heartbeatMs);
    return true;
}

void ShareServer::Stop()
{
    if (!http_)
        return;
    const bool hadLive = !live_.isEmpty();
    // Cleared before the sockets are aborted: each abort calls DropLive, which then finds nothing
    // to remove and stays silent. Listeners get a single change to 0 instead of one per client.
    live_.clear();
    gate_->close();
    // Every connection ends now, and the old token with them.
    for (QTcpSocket* socket : gate_->findChildren<QTcpSocket*>())
        socket->abort();
    delete http_;  // with the gate and its sockets
    http_ = nullptr;
    gate_ = nullptr;
    token_.clear();
    if (hadLive)
        emit LiveClientsChanged(0);
}

bool ShareServer::IsRunning() const
{
    return http_ != nullptr;
}

quint16 ShareServer::Port() const
{
    return gate_ ? gate_->serverPort() : 0;
}

QString ShareServer::Url() const
{
    if (!gate_)
        return {};
    QString host = options_.address.toString();
    if (options_.address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return (options_.https ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char(':') +
           QString::number(Port()) + QLatin1Char('/') + QString::fromLatin1(token_) + QLatin1Char('/');
}

void ShareServer::Publish(const calc::ShownResult& shown)
{
    shown_ = shown;
    Rebuild();
    // Several calls before the event loop runs again lead to one send, which carries the latest
    // event_. This works while stopped too, as the prepared bytes are renewed either way.
    if (!sendPending_) {
        sendPending_ = true;
        QTimer::singleShot(0, this, &ShareServer::SendToLive);
    }
}

void ShareServer::SetVariation(std::optional<double> variationEastDeg)
{
    if (variation_ == variationEastDeg)
        return;
    // Stored before Publish, because Rebuild reads it. Going through Publish also brings the new
    // magnetic bearings to the live clients.
    variation_ = variationEastDeg;
    Publish(shown_);
}

void ShareServer::Rebuild()
{
    // Measured once, written twice: Publish is part of the Calculate click.
    const QJsonDocument positions(PositionsObject(shown_, variation_));
    json_ = positions.toJson(QJsonDocument::Indented);
    // In an event stream a line break ends the data field and a blank line ends the event, so the
    // JSON here must be the compact, one-line form.
    event_ = "event: result\ndata: " + positions.toJson(QJsonDocument::Compact) + "\n\n";
}

// Returns empty bytes when the resource cannot be opened. The name goes into the path unchecked;
// Handle passes only fixed names, never part of a request.
QByteArray ShareServer::PageFile(const QString& name)
{
    QFile file(QStringLiteral(":/share/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The checks run in order: method, token, then path. Without the token, an unknown path and a real
// one get the same 403.
void ShareServer::Handle(const QHttpServerRequest& request, QTcpSocket* socket)
{
    if (request.method() != QHttpServerRequest::Method::Get) {
        Reply(socket, 405, {}, {}, {{"Allow", "GET"}}, true);
        return;
    }
    // "/TOKEN/rest": the token is the first segment.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toLatin1();
    const qsizetype slash = path.indexOf('/', 1);
    const QByteArray given = path.mid(1, slash < 0 ? -1 : slash - 1);
    if (!path.startsWith('/') || !SameToken(given, token_)) {
        Reply(socket, 403, {}, {}, {}, true);
        return;
    }
    // The token alone, without its slash, would make the page's relative addresses resolve one
    // level too high, so the client is sent to the form with the slash.
    if (slash < 0) {
        Reply(socket, 301, {}, {}, {{"Location", "/" + token_ + "/"}});
        return;
    }
    const QByteArray rest = path.mid(slash + 1);
    if (rest.isEmpty() || rest == "index.html") {
        Reply(socket, 200, "text/html; charset=utf-8", PageFile(QStringLiteral("index.html")));
    } else if (rest == "style.css") {
        Reply(socket, 200, "text/css; charset=utf-8", PageFile(QStringLiteral("style.css")));
    } else if (rest == "app.js") {
        Reply(socket, 200, "text/javascript; charset=utf-8", PageFile(QStringLiteral("app.js")));
    } else if (rest == "positions.json") {
        Reply(socket, 200, "application/json", json_);
    } else if (rest == "events") {
        StartLive(socket);
    } else if (rest == "positions.gpx" || rest == "positions.csv" ||
               (rest.startsWith("buoy/") && rest.endsWith(".gpx"))) {
        // These files are built from the grid on request and need a result, whereas positions.json
        // still answers when nothing is shown.
        if (!shown_.IsShown()) {
            Reply(socket, 404, "text/plain; charset=utf-8", "no positions: the committee boat is calculating\n");
            return;
        }
        // Each body is complete before Reply writes anything, so an exception from an export can
        // still be answered with a clean 500.
        try {
            if (rest == "positions.csv") {
                Reply(socket, 200, "text/csv; charset=utf-8", exports::PositionsCsv(shown_.grid),
                      {{"Content-Disposition", "attachment; filename=\"positions.csv\""}});
            } else if (rest == "positions.gpx") {
                Reply(socket, 200, "application/gpx+xml", exports::PositionsGpx(InfoOf(shown_), shown_.grid),
                      {{"Content-Disposition", "attachment; filename=\"positions.gpx\""}});
            } else {
                bool ok = false;
                // 9 is the length of "buoy/" plus ".gpx": "buoy/3.gpx" has 10 characters, so one
                // is taken and row is 3. "buoy/.gpx" leaves nothing to convert and gets 404, as
                // does row 0, which is no buoy of its own.
                const int row = rest.mid(5, rest.size() - 9).toInt(&ok);
                if (!ok || row < 1 || row >= shown_.grid.RowCount()) {
                    Reply(socket, 404, {}, {});
                    return;
                }
                // A grid of two rows, row 0 and the chosen one, lets the same export write a
                // single buoy. The file name uses the converted number, so a request for "03" is
                // saved as buoy-3.gpx.
                calc::GridModel one;
                one.SetRowCount(2);
                for (int c = 0; c < calc::GridModel::kColumns; ++c) {
                    one.SetCell(c, 0, shown_.grid.Cell(c, 0));
                    one.SetCell(c, 1, shown_.grid.Cell(c, row));
                }
                Reply(socket, 200, "application/gpx+xml", exports::PositionsGpx(InfoOf(shown_), one),
                      {{"Content-Disposition", "attachment; filename=\"buoy-" + QByteArray::number(row) + ".gpx\""}});
            }
        } catch (const std::exception&) {
            Reply(socket, 500, {}, {});
        }
    } else {
        Reply(socket, 404, {}, {});
    }
}

void ShareServer::StartLive(QTcpSocket* socket)
{
    if (live_.size() >= options_.limits.maxLiveClients) {
        Reply(socket, 503, "text/plain; charset=utf-8",
              QByteArray::number(options_.limits.maxLiveClients) +
                  " devices are following already: no more can be taken; the positions are still at positions.json\n",
              {{"Retry-After", "10"}}, true);
        return;
    }
    // From here on Gate::Watch spares this socket the idle limit and discards whatever else it
    // sends. The current event goes out with the headers, so a new client need not wait for the
    // next Publish.
    socket->setProperty(kLiveProperty, true);
    // No length: the stream lasts as long as the connection.
    socket->write(StatusLine(200) + CommonHeaders() + "Content-Type: text/event-stream\r\nConnection: close\r\n\r\n" +
                  "retry: 2000\n\n" + event_);
    live_.append(socket);
    // A socket may report both its disconnection and its destruction. The second call finds it
    // gone from the list, so the count changes only once.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { DropLive(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { DropLive(socket); });
    emit LiveClientsChanged(LiveClients());
}

void ShareServer::DropLive(QTcpSocket* socket)
{
    const qsizetype before = live_.size();
    // The pointer is only compared, never followed, since the socket may already be in
    // destruction. Entries whose socket has vanished are removed along with it.
    live_.removeIf([socket](const QPointer<QTcpSocket>& p) { return p.isNull() || p.data() == socket; });
    if (live_.size() != before)
        emit LiveClientsChanged(LiveClients());
}

void ShareServer::SendToLive()
{
    // Cleared first, so a Publish from now on queues another send.
    sendPending_ = false;
    // A copy, because abort can emit disconnected at once, and DropLive then removes entries from
    // live_ during the loop.
    const QList<QPointer<QTcpSocket>> clients = live_;
    for (const QPointer<QTcpSocket>& socket : clients) {
        if (!socket)
            continue;
        // A client that does not take what it was sent is dropped, so its
        // unsent bytes stay bounded.
        if (socket->bytesToWrite() > options_.limits.maxUnsentBytes) {
            socket->abort();
            continue;
        }
        socket->write(event_);
    }
}

void ShareServer::Heartbeat()
{
    for (const QPointer<QTcpSocket>& socket : live_) {
        if (socket && socket->bytesToWrite() > options_.limits.maxUnsentBytes)
            socket->abort();
        else if (socket)
            socket->write(": still here\n\n");
    }
}

}  // namespace share
