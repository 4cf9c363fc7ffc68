// The share server over the loopback: what it answers, what it refuses, its
// limits, HTTPS, and the JSON against the bearings module.
#include "sharefixture.h"

#include "geodesy/measure.h"
#include "share/certificate.h"
#include "share/positionsjson.h"
#include "share/qrcode.h"
#include "share/shareserver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);

// One request, raw; the answer as far as it came before the server closed
// or its Content-Length was complete. The server runs in this thread, so
// the waits run the event loop.
QByteArray Exchange(quint16 port, const QByteArray& request, QTcpSocket* socket = nullptr, int timeoutMs = 3000)
{
    // Without a socket from the caller a plain one is made here, and it closes when the function
    // returns. A caller that needs TLS passes its own, already connected and encrypted. If no
    // connection comes about, the answer is empty and Status gives 0 for it.
    std::unique_ptr<QTcpSocket> own;
    if (!socket) {
        own = std::make_unique<QTcpSocket>();
        socket = own.get();
        socket->connectToHost(kLoopback, port);
        if (!QTest::qWaitFor([socket] { return socket->state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return {};
    }
    QByteArray answer;
    // Called again and again by the wait. It reads before it looks at the state, so bytes that
    // arrived together with the close are not lost.
    auto complete = [&] {
        answer += socket->readAll();
        if (socket->state() != QAbstractSocket::ConnectedState)
            return true;
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        // Header names may come in either case. With the blank line at byte 100 and a length of
        // 20, the answer is complete at 100 + 4 + 20 = 124 bytes. Without this header the wait
        // lasts until the server closes or the time is up.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"))
                                              .match(QString::fromLatin1(answer.left(end)));
        return m.hasMatch() && answer.size() >= end + 4 + m.captured(1).toLongLong();
    };
    socket->write(request);
    (void)QTest::qWaitFor(complete, timeoutMs);
    return answer;
}

int Status(const QByteArray& answer)
{
    // "HTTP/1.1 " is nine characters, so the three digits start at index 9. An empty answer gives
    // 0, which equals no status the tests expect.
    return answer.mid(9, 3).toInt();
}

QByteArray Body(const QByteArray& answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

QByteArray Header(const QByteArray& answer, const QByteArray& name)
{
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed
    // removes together with the space after the colon. A header that is absent gives an empty
    // value.
    for (const QByteArray& line : answer.left(answer.indexOf("\r\n\r\n")).split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// The path goes out exactly as given, with no tidying of ".." or encoding, so the refusal tests
// decide what the server gets to see.
QByteArray Get(const QByteArray& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n";
}

// A client of the live link, reading the events as they come.
struct LiveClient {
    // The socket's handler holds a pointer to this object, so a client has to stay at its address
    // while connected; the test with many clients keeps them behind pointers for that reason.
    QTcpSocket socket;
    QByteArray received;
    // Counts over everything received so far, so the number grows by one with each result and
    // includes the one sent on opening.
    int Events() const { return static_cast<int>(received.count("event: result\n")); }
    bool Open(quint16 port, const QByteArray& token)
    {
        socket.connectToHost(kLoopback, port);
        if (!QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 2000))
            return false;
        QObject::connect(&socket, &QIODevice::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.write(Get("/" + token + "/events"));
        // True means that the server has answered, either with the first event or with a refusal
        // for too many clients. Tests that expect a working link check the received text or the
        // count of live clients besides.
        return QTest::qWaitFor([this] { return Events() >= 1 || received.startsWith("HTTP/1.1 503"); }, 3000);
    }
};

}  // namespace

// The server lives in the test's own thread, so it can answer just while the event loop runs; this
// is why the tests wait with qWaitFor and the QTRY macros. Each test and each data row starts with
// a fresh server that has the small course published, and so with a new token and port. Tests that
// need other limits or HTTPS stop that server and start it again with their own options.
class TestShare : public QObject {
    Q_OBJECT

private:
    share::ShareServer server_;
    share::ShareOptions Options() const
    {
        share::ShareOptions o;
        o.address = kLoopback;
        // Port 0 lets the system choose a free one, which the tests then ask for with Port(). A
        // fixed number could already be taken on the machine.
        o.port = 0;
        return o;
    }
    void StartServer(const share::ShareOptions& options)
    {
        QString error;
        QVERIFY2(server_.Start(options, &error), qPrintable(error));
        server_.Publish(sharetest::Course());
        // Lets work that is queued in the event loop run before the first request of a test.
        QCoreApplication::processEvents();
    }

private slots:
    void init() { StartServer(Options()); }
    void cleanup() { server_.Stop(); }

    void jsonMatchesTheGridAndTheBearings()
    {
        const calc::ShownResult shown = sharetest::Course();
        const QJsonObject o = QJsonDocument::fromJson(share::PositionsJson(shown)).object();
        QCOMPARE(o.value("shown").toBool(), true);
        QCOMPARE(o.value("calculatedAt").toString(), QStringLiteral("2024-06-01T14:03:12Z"));
        QCOMPARE(o.value("inputs").toObject().value("wind").toString(), QStringLiteral("45"));
        QCOMPARE(o.value("unit").toString(), QStringLiteral("M"));
        QCOMPARE(o.value("positionFormat").toString(), QStringLiteral("DD.MM,MMM"));
        const QJsonArray buoys = o.value("buoys").toArray();
        // Checked before the loop, which runs over the JSON's own list and would pass without a
        // single comparison if that list were empty.
        QCOMPARE(buoys.size(), shown.BuoyCount());
        for (int k = 0; k < buoys.size(); ++k) {
            const QJsonObject b = buoys[k].toObject();
            QCOMPARE(b.value("name").toString(), shown.grid.Cell(0, k + 1));
            QCOMPARE(b.value("latitude").toString(), shown.grid.Cell(1, k + 1));
            QCOMPARE(b.value("longitude").toString(), shown.grid.Cell(2, k + 1));
            QCOMPARE(b.value("lat").toDouble(), shown.latitudes[k]);
            QCOMPARE(b.value("lon").toDouble(), shown.longitudes[k]);
            // The expected distance and bearing are measured here from the coordinates, with the
            // first buoy as the reference, and so do not come from the JSON writer.
            const geodesy::Measurement m =
                geodesy::Measure(shown.latitudes[0], shown.longitudes[0], shown.latitudes[k], shown.longitudes[k]);
            const QJsonObject from = b.value("fromReference").toObject();
            QCOMPARE(from.value("distanceMetres").toDouble(), m.distanceMetres);
            QCOMPARE(from.value("distanceText").toString(), QString::number(qRound(m.distanceMetres)));
            // The reference is at distance zero from itself, where a bearing has no meaning, so
            // the first buoy's is not compared.
            if (k > 0)
                QCOMPARE(from.value("trueBearing").toDouble(), m.trueBearingDeg);
            QCOMPARE(b.value("isReference").toBool(), k == 0);
            // A move needs an earlier result to be measured from, and this one has replaced
            // nothing.
            QVERIFY(!b.contains("move"));
        }
        // With nothing shown the object has this one member; comparing whole objects makes sure
        // that no empty lists or inputs come along.
        QCOMPARE(QJsonDocument::fromJson(share::PositionsJson(calc::ShownResult())).object(),
                 QJsonObject({{"shown", false}}));
    }

    void movesAfterANewCalculationOfTheSameCourse()
    {
        const calc::ShownResult before = sharetest::Course();
        const calc::ShownResult after = sharetest::Shifted(before);
        const QJsonArray buoys = QJsonDocument::fromJson(share::PositionsJson(after)).object().value("buoys").toArray();
        QCOMPARE(buoys.size(), 3);
        QCOMPARE(buoys[0].toObject().value("move").toObject().value("text").toString(), QStringLiteral("no move"));
        for (int k = 1; k < 3; ++k) {
            // Measured from the old position to the new one. The other way round the distance
            // would be the same but the bearing would point backwards.
            const geodesy::Measurement m =
                geodesy::Measure(before.latitudes[k], before.longitudes[k], after.latitudes[k], after.longitudes[k]);
            const QString text = buoys[k].toObject().value("move").toObject().value("text").toString();
            QCOMPARE(text, share::MoveText(m.distanceMetres, m.trueBearingDeg));
            // The comparison above uses MoveText on both sides, so the pattern checks the form on
            // its own: two decimals for the distance and three digits for the bearing.
            QVERIFY2(
                QRegularExpression(QStringLiteral("^move \\d+\\.\\d\\d NM at \\d{3}\u00b0$")).match(text).hasMatch(),
                qPrintable(text));
        }
        // Another course replaced: no moves.
        calc::ShownResult other = after;
        // A copy that can be changed, since the one held by the shown result is const. The course
        // name alone differs and the buoys are the same, so the name decides whether moves are
        // given.
        auto replaced = QSharedPointer<calc::ShownResult>::create(before);
        replaced->inputs.course = QStringLiteral("Olympic");
        other.replaced = replaced;
        QVERIFY(!QJsonDocument::fromJson(share::PositionsJson(other))
                     .object()
                     .value("buoys")
                     .toArray()[1]
                     .toObject()
                     .contains("move"));
    }

    void moveText_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("bearing");
        QTest::addColumn<QString>("text");
        // 222.24 / 1852 is exactly 0.12, and 95.4 rounds to 95 and is filled up to three digits.
        QTest::newRow("two decimals, three digits") << 222.24 << 95.4 << QStringLiteral("move 0.12 NM at 095\u00b0");
        // The bearing rounds to 360, which is written as 000, so the wrap has to come after the
        // rounding.
        QTest::newRow("359.6 rounds to 000") << 1852.0 << 359.6 << QStringLiteral("move 1.00 NM at 000\u00b0");
        // Nine metres are 0.0049 nautical miles and round to 0.00, yet the text still speaks of a
        // move; "no move" is not decided by the rounded figure.
        QTest::newRow("north") << 9.0 << 0.0 << QStringLiteral("move 0.00 NM at 000\u00b0");
    }
    void moveText()
    {
        QFETCH(double, metres);
        QFETCH(double, bearing);
        QFETCH(QString, text);
        QCOMPARE(share::MoveText(metres, bearing), text);
    }

    void answersWithSafeHeaders_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("type");
        // The paths are what follows the token, so the empty one asks for the page itself.
        QTest::newRow("page") << QByteArray("") << QByteArray("text/html");
        QTest::newRow("script") << QByteArray("app.js") << QByteArray("text/javascript");
        QTest::newRow("style") << QByteArray("style.css") << QByteArray("text/css");
        QTest::newRow("json") << QByteArray("positions.json") << QByteArray("application/json");
        QTest::newRow("gpx") << QByteArray("positions.gpx") << QByteArray("application/gpx+xml");
        QTest::newRow("csv") << QByteArray("positions.csv") << QByteArray("text/csv");
        QTest::newRow("one buoy's gpx") << QByteArray("buoy/2.gpx") << QByteArray("application/gpx+xml");
    }
    void answersWithSafeHeaders()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, type);
        const QByteArray answer = Exchange(server_.Port(), Get("/" + server_.Token() + "/" + path));
        QCOMPARE(Status(answer), 200);
        // Compared by its beginning, as a character set may follow the type. If it fails, the
        // first 400 bytes of the answer are printed.
        QVERIFY2(Header(answer, "Content-Type").startsWith(type), answer.left(400).constData());
        QCOMPARE(Header(answer, "X-Content-Type-Options"), QByteArray("nosniff"));
        QCOMPARE(Header(answer, "Cache-Control"), QByteArray("no-store"));
        // The policy's opening is what is fixed here: nothing may load by default, and scripts
        // come from the server itself. Directives that follow are not compared.
        QVERIFY(Header(answer, "Content-Security-Policy").startsWith("default-src 'none'; script-src 'self'"));
        QVERIFY(!Body(answer).isEmpty());
    }

    void filesComeFromTheWritersOfTheFileMenu()
    {
        // Buoys are numbered from 1 in the address, so 3 is the last of the fixture, the one with
        // markup in its name, and 4 further down is past the end and gives 404.
        const QByteArray one = Body(Exchange(server_.Port(), Get("/" + server_.Token() + "/buoy/3.gpx")));
        QCOMPARE(one.count("<wpt "), 1);
        // The name with markup is escaped by the XML writer.
        QVERIFY(one.contains("&lt;img src=x onerror="));
        // The escaped form being there does not rule out a raw copy elsewhere in the file, so that
        // is looked for too.
        QVERIFY(!one.contains("<img"));
        const QByteArray csv = Body(Exchange(server_.Port(), Get("/" + server_.Token() + "/positions.csv")));
        QVERIFY(csv.contains("55.40,218 N"));
        QCOMPARE(Status(Exchange(server_.Port(), Get("/" + server_.Token() + "/buoy/4.gpx"))), 404);
    }

    void pageIsSmallAndSelfContained()
    {
        qsizetype total = 0;
        for (const QString& name :
             {QStringLiteral("index.html"), QStringLiteral("app.js"), QStringLiteral("style.css")}) {
            // Taken straight from PageFile, without a request, so this checks the files as they
            // are built in.
            const QByteArray file = share::ShareServer::PageFile(name);
            QVERIFY2(!file.isEmpty(), qPrintable(name));
            // An absolute address would make a browser reach beyond the share server, which a
            // device on a network without internet access could not do.
            QVERIFY2(!file.contains("http://") && !file.contains("https://"), qPrintable(name));
            total += file.size();
        }
        // The limit is 61440 bytes for the three files together.
        QVERIFY2(total < 60 * 1024, qPrintable(QString::number(total)));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // As long as a real token and made of valid digits, so it is the value that is refused and
        // not the form.
        const QByteArray wrong(32, '0');
        QTest::newRow("no token") << Get("/") << 403;
        QTest::newRow("no token, a file") << Get("/positions.json") << 403;
        QTest::newRow("wrong token") << Get("/" + wrong + "/positions.json") << 403;
        // The rows are made before init() starts the server, when there is no token yet. They
        // carry %TOKEN% and %TOKEN-SHORT% instead, and refusals() puts the real token in, or its
        // first 31 digits.
        QTest::newRow("token one digit short") << Get("/%TOKEN-SHORT%/positions.json") << 403;
        QTest::newRow("wrong token on the live link") << Get("/" + wrong + "/events") << 403;
        // The right token in the wrong place: it counts as the first part of the path and not as a
        // parameter.
        QTest::newRow("token as a query") << Get("/positions.json?t=%TOKEN%") << 403;
        // The methods are tried with a valid token, so the answer is about the method; without one
        // it could be 403 and prove nothing.
        QTest::newRow("POST") << QByteArray(
                                     "POST /%TOKEN%/positions.json HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\n\r\n{}")
                              << 405;
        QTest::newRow("PUT") << QByteArray(
                                    "PUT /%TOKEN%/positions.json HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\n\r\n{}")
                             << 405;
        QTest::newRow("DELETE") << QByteArray("DELETE /%TOKEN%/positions.json HTTP/1.1\r\nHost: t\r\n\r\n") << 405;
        QTest::newRow("HEAD") << QByteArray("HEAD /%TOKEN%/ HTTP/1.1\r\nHost: t\r\n\r\n") << 405;
        // The padding header takes the request past 9000 bytes while the rest of it is valid,
        // which leaves the size as the reason for 431.
        QTest::newRow("oversized request")
            << QByteArray("GET /%TOKEN%/ HTTP/1.1\r\nHost: t\r\nX-Padding: " + QByteArray(9000, 'a') + "\r\n\r\n")
            << 431;
        // These two carry a valid token and so reach the lookup of names, where a path that is not
        // one of the offered files gives 404. The second has the form of a Qt resource path.
        QTest::newRow("a file of the disk") << Get("/%TOKEN%/../../etc/passwd") << 404;
        QTest::newRow("a resource outside the page") << Get("/%TOKEN%/:/share/app.js") << 404;
    }
    void refusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        request.replace("%TOKEN-SHORT%", server_.Token().chopped(1)).replace("%TOKEN%", server_.Token());
        const QByteArray answer = Exchange(server_.Port(), request);
        QCOMPARE(Status(answer), status);
        // An answer without a body gives away nothing about what is there. The 404 and 431 answers
        // are not held to this.
        if (status == 403 || status == 405)
            QCOMPARE(Body(answer), QByteArray());
        // Nothing was changed: the positions are still those published.
        QVERIFY(Body(Exchange(server_.Port(), Get("/" + server_.Token() + "/positions.json"))).contains("2 Reach"));
    }

    void webSocketUpgradeIsNotTaken()
    {
        // A live link has no length and does not end by itself, so if the request is treated as
        // one, Exchange waits its full time; 1500 ms keeps that short. The test asks just that the
        // answer is not a switch of protocol.
        const QByteArray answer = Exchange(server_.Port(),
                                           "GET /" + server_.Token() +
                                               "/events HTTP/1.1\r\nHost: t\r\nUpgrade: websocket\r\n"
                                               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                               "Sec-WebSocket-Version: 13\r\n\r\n",
                                           nullptr, 1500);
        QVERIFY2(!answer.startsWith("HTTP/1.1 101"), answer.constData());
    }

    void tokenIsNewAtEveryStart()
    {
        const QByteArray old = server_.Token();
        // 32 lower-case hex digits, which is 128 bits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(old)).hasMatch());
        QVERIFY(server_.Url().endsWith(QLatin1Char('/') + QString::fromLatin1(old) + QLatin1Char('/')));
        server_.Stop();
        // Without a running server there is no token, so an address put together after a stop
        // cannot carry the old one.
        QVERIFY(server_.Token().isEmpty());
        share::ShareOptions o = Options();
        StartServer(o);
        QVERIFY(server_.Token() != old);
        // The port is asked for again because the restart may have been given another. The old
        // token gets the same 403 as one that was never valid.
        QCOMPARE(Status(Exchange(server_.Port(), Get("/" + old + "/positions.json"))), 403);
        QCOMPARE(Status(Exchange(server_.Port(), Get("/" + server_.Token() + "/positions.json"))), 200);
    }

    void portInUseIsSaidPlainly()
    {
        share::ShareServer second;
        share::ShareOptions o = Options();
        // The first server still runs on this port, so the second cannot listen on it. Start has
        // to return false and fill in the error rather than take a different port.
        o.port = server_.Port();
        QString error;
        QVERIFY(!second.Start(o, &error));
        QCOMPARE(error, QStringLiteral("Port %1 is in use by another program; choose another port.").arg(o.port));
        QVERIFY(!second.IsRunning());
    }

    void liveLinkFollowsEveryPublish()
    {
        LiveClient client;
        // Once this returns the client already has one event, the result published at the start,
        // so the first Publish below is expected to make it two.
        QVERIFY(client.Open(server_.Port(), server_.Token()));
        QVERIFY(client.received.startsWith("HTTP/1.1 200"));
        QCOMPARE(Header(client.received, "Content-Type"), QByteArray("text/event-stream"));
        QCOMPARE(server_.LiveClients(), 1);
        server_.Publish(sharetest::Shifted(sharetest::Course()));
        QTRY_COMPARE_WITH_TIMEOUT(client.Events(), 2, 1000);
        QVERIFY(client.received.contains("move "));
        // An empty result is sent as an event of its own, so followers learn that the positions
        // were taken away.
        server_.Publish(calc::ShownResult());
        QTRY_COMPARE_WITH_TIMEOUT(client.Events(), 3, 1000);
        // The blank line is what ends an event in the stream; without it a browser would hold the
        // data back and wait for more.
        QVERIFY(client.received.endsWith("data: {\"shown\":false}\n\n"));
        client.socket.disconnectFromHost();
        // The server learns of the close through the event loop, so the count is waited for and
        // not read at once.
        QTRY_COMPARE(server_.LiveClients(), 0);
    }

    void sixtyFifthLiveClientIsRefused()
    {
        std::vector<std::unique_ptr<LiveClient>> clients;
        for (int k = 0; k < 64; ++k) {
            clients.push_back(std::make_unique<LiveClient>());
            QVERIFY2(clients.back()->Open(server_.Port(), server_.Token()), qPrintable(QString::number(k)));
        }
        QCOMPARE(server_.LiveClients(), 64);
        LiveClient extra;
        // Open also returns true for a 503, so the refusal itself is checked in the lines after
        // it.
        QVERIFY(extra.Open(server_.Port(), server_.Token()));
        // The text has to follow the header's blank line directly, and may arrive later than the
        // status line, so it is waited for.
        QTRY_VERIFY(extra.received.contains("\r\n\r\n64 devices are following already"));
        QVERIFY(extra.received.startsWith("HTTP/1.1 503"));
        QCOMPARE(server_.LiveClients(), 64);
        // The others are unaffected, and all have the new result soon.
        QElapsedTimer timer;
        timer.start();
        server_.Publish(sharetest::Shifted(sharetest::Course()));
        // Two events mean the one from opening and the one just published. The comparison is
        // exact, so a result sent twice to a client would fail here as well.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->Events() == 2; }), 2000);
        qInfo("64 live clients had the new result after %lld ms", static_cast<long long>(timer.elapsed()));
        // The positions themselves are still served.
        QCOMPARE(Status(Exchange(server_.Port(), Get("/" + server_.Token() + "/positions.json"))), 200);
    }

    void clientThatNeverReadsIsDropped()
    {
        share::ShareOptions o = Options();
        // Lowered so that the drop comes after few results. Limits are handed over at the start,
        // which is why the running server is stopped and started again.
        o.limits.maxUnsentBytes = 64 * 1024;
        server_.Stop();
        StartServer(o);
        // A large result, so that the system's socket buffers fill quickly.
        QList<sharetest::Buoy> many;
        // The names and positions alone come to at least 70 bytes a buoy, 210000 in all, so a
        // single result is more than three times the limit of 65536.
        for (int k = 0; k < 3000; ++k)
            many.append({QStringLiteral("buoy %1 with a long name to make the result large").arg(k),
                         QStringLiteral("55.40,123 N"), QStringLiteral("09.05,120 E")});
        const calc::ShownResult big = sharetest::MakeShown(many);
        LiveClient reader;
        QVERIFY(reader.Open(server_.Port(), server_.Token()));
        QTcpSocket stalled;
        // Once its buffer is full the socket stops taking data from the system. The system's
        // buffers fill next, and after that the bytes pile up unsent in the server, which is what
        // the limit measures.
        stalled.setReadBufferSize(1);  // takes one byte, then nothing more
        stalled.connectToHost(kLoopback, server_.Port());
        // A blocking wait works here although the server is in the same thread, because the system
        // completes the connection before the server accepts it.
        QVERIFY(stalled.waitForConnected(2000));
        stalled.write(Get("/" + server_.Token() + "/events"));
        QTRY_COMPARE(server_.LiveClients(), 2);
        // Counts the reader's events, the one from opening included. If the stalled client is
        // dropped in the third pass, three results were published, and both this number and the
        // reader's count end at 4. The bound of 40 ends the loop should the drop not come.
        int published = 1;
        for (; published < 40 && server_.LiveClients() == 2; ++published) {
            server_.Publish(big);
            // Waiting for the reader after each result gives the server time to send and to notice
            // the stalled client, and proves that the reader is not held up by it.
            QTRY_COMPARE_WITH_TIMEOUT(reader.Events(), published + 1, 5000);
        }
        QCOMPARE(server_.LiveClients(), 1);
        QCOMPARE(reader.Events(), published);
    }

    void idleConnectionIsDropped()
    {
        share::ShareOptions o = Options();
        // Short enough for a test to wait for. The request below lacks the blank line that would
        // end it, so the server is left waiting for the rest.
        o.limits.idleMs = 300;
        server_.Stop();
        StartServer(o);
        QTcpSocket silent;
        silent.connectToHost(kLoopback, server_.Port());
        QVERIFY(silent.waitForConnected(2000));
        silent.write("GET /" + server_.Token() + "/ HTTP/1.1\r\n");  // and never the rest
        LiveClient live;
        QVERIFY(live.Open(server_.Port(), server_.Token()));
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QAbstractSocket::UnconnectedState, 3000);
        // The live link sends nothing either, and stays.
        QTest::qWait(600);
        // By now the live link has been quiet for at least 600 ms, twice the idle limit, so a
        // limit applied to it would have closed it.
        QCOMPARE(server_.LiveClients(), 1);
        QCOMPARE(live.socket.state(), QAbstractSocket::ConnectedState);
    }

    void stopEndsTheLiveLinks()
    {
        LiveClient client;
        QVERIFY(client.Open(server_.Port(), server_.Token()));
        // Connected after the client is counted, so the signal for its arrival is not among those
        // recorded and the one from stopping stands alone.
        QSignalSpy count(&server_, &share::ShareServer::LiveClientsChanged);
        server_.Stop();
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        // One signal with the final count of 0.
        QCOMPARE(count.size(), 1);
        QCOMPARE(count.first().first().toInt(), 0);
    }

    void httpsServesWithTheMadeCertificate()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS backend here");
        QTemporaryDir dir;
        QString error;
        const share::ShareCertificate cert = share::LoadOrMakeCertificate(dir.path(), kLoopback, &error);
        QVERIFY2(!cert.certificate.isNull(), qPrintable(error));
        share::ShareOptions o = Options();
        o.https = true;
        o.certificate = cert.certificate;
        o.key = cert.key;
        server_.Stop();
        StartServer(o);
        QVERIFY(server_.Url().startsWith(QStringLiteral("https://127.0.0.1:")));
        QSslSocket socket;
        // The certificate is made by the program itself and no authority vouches for it, so the
        // usual verification would fail. The fingerprint comparison below shows instead that the
        // server presents this very certificate.
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server_.Port());
        // The handshake needs the server's turn in this same thread. waitForEncrypted would block
        // the event loop and the server could not answer.
        QVERIFY2(QTest::qWaitFor([&] { return socket.isEncrypted(); }, 5000), qPrintable(socket.errorString()));
        QCOMPARE(share::Fingerprint(socket.peerCertificate()), share::Fingerprint(cert.certificate));
        // Passing the socket makes Exchange use the encrypted connection instead of opening a
        // plain one.
        const QByteArray answer = Exchange(server_.Port(), Get("/" + server_.Token() + "/positions.json"), &socket);
        QCOMPARE(Status(answer), 200);
        QVERIFY(Body(answer).contains("2 Reach"));
        // Without the token, 403 over TLS too.
        QSslSocket other;
        other.setPeerVerifyMode(QSslSocket::VerifyNone);
        other.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server_.Port());
        QVERIFY(QTest::qWaitFor([&] { return other.isEncrypted(); }, 5000));
        QCOMPARE(Status(Exchange(server_.Port(), Get("/positions.json"), &other)), 403);
    }

    void certificateIsKeptWithThePrivateKeyForTheUserAlone()
    {
        QTemporaryDir dir;
        QString error;
        const share::ShareCertificate first = share::LoadOrMakeCertificate(dir.path(), kLoopback, &error);
        QVERIFY2(!first.certificate.isNull(), qPrintable(error));
        // Gathers the bits for group and others. permissions() may also report bits for the
        // current user, which say nothing about other people and are left out of the mask.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions key = QFileInfo(dir.filePath("share-key.pem")).permissions();
        QVERIFY(key & QFileDevice::ReadOwner);
        QCOMPARE(key & others, QFileDevice::Permissions());
        // The address has to be in this list as an IP entry, since it is what a client compares
        // with the address it opened.
        QVERIFY(first.certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry).contains("127.0.0.1"));
        // The same again for the same address; a new one naming a new address.
        QCOMPARE(share::LoadOrMakeCertificate(dir.path(), kLoopback, &error).certificate, first.certificate);
        // An address the kept certificate does not name, so it cannot be used again and a new one
        // must be made in the same folder.
        const QHostAddress lan(QStringLiteral("192.168.7.1"));
        const share::ShareCertificate second = share::LoadOrMakeCertificate(dir.path(), lan, &error);
        QVERIFY(second.certificate != first.certificate);
        QVERIFY(second.certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry).contains("192.168.7.1"));
        // 32 pairs of hex digits: 31 with a colon after them and a last one without.
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"))
                    .match(share::Fingerprint(second.certificate))
                    .hasMatch());
    }

    void qrCodeOfTheAddress()
    {
        const share::QrCode code =
            share::EncodeQr(QStringLiteral("http://192.168.1.5:8080/0123456789abcdef0123456789abcdef/"));
        // 21 modules is the width of the smallest QR code. The finder pattern in the corner covers
        // 0 to 6 both ways, so (6, 6) is its dark far corner and (7, 7) lies in the light border
        // around it.
        QVERIFY(code.width >= 21);
        // The modules form one flat list with an entry for each square, the light ones included.
        QCOMPARE(code.modules.size(), code.width * code.width);
        // The finder pattern's corner modules.
        QVERIFY(code.Dark(0, 0) && code.Dark(6, 6) && !code.Dark(7, 7));
    }
};

QTEST_GUILESS_MAIN(TestShare)
#include "tst_share.moc"
