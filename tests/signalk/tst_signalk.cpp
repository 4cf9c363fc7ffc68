// The Signal K link and the marks. Hostile input goes into the stream reader
// and through small servers of the test (a login wanted, a huge discovery
// document); the rest runs against the real server, started here on a
// private loopback port with a temporary configuration, fed a position by an
// NMEA 0183 stream of the test.
#include "export/degrees.h"
#include "gps/signalklink.h"
#include "signalk/marks.h"
#include "signalk/server.h"
#include "support/signalkserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Each test builds its own link or marks publisher, lets the event loop run while a QSignalSpy
// waits for the outcome, then checks counters, refusals or what a server hands back over HTTP. One
// server, started in initTestCase, is shared through server_, port_ and missing_; the three tests
// that need it skip when missing_ holds a reason. The table-driven tests and the id test feed
// functions directly and need no server. Made-up result grids go into the publisher, and the
// server's coordinates are compared with the grid's own texts. The marks test expects a server
// without waypoints when it begins.
const QString kServerDir = QStringLiteral(KELVANE_SIGNALK_DIR);

// A one-shot HTTP server answering every request with `answer`.
class FakeHttp : public QTcpServer {
public:
    // Port 0 lets the system choose a free port, which the tests read back with serverPort(). The
    // request is discarded unparsed, so path, method and token make no difference to the answer.
    explicit FakeHttp(QByteArray answer) : answer_(std::move(answer))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains the queue, so connections that arrived together are each given their
            // handlers.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    s->write(answer_);
                    // disconnectFromHost() closes after the pending bytes are written, so even an
                    // answer of many blocks goes out before the socket ends.
                    s->disconnectFromHost();
                });
                // The socket is a child of the server; deleting it on disconnect keeps finished
                // connections from piling up until the server goes.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray answer_;
};

QJsonDocument Get(const QUrl& url)
{
    return testing::SignalKServer::Get(url);
}

// Fills a grid whose positions follow from `wind`, so each round of publishing moves the marks
// while course and names stay. Format 0 gives minutes with three decimals, any other value gives
// minutes and seconds with one decimal. Wind 10, third buoy (k = 2), format 0: m = 24, hence
// "55.24,032 N" and "009.02,110 W". Wind 99, k = 1, format 1: m = 46, hence "55.46.13,9 N" and
// "009.01.39,1 W".
calc::ShownResult Result(const QString& course, int wind, int format)
{
    calc::ShownResult r;
    r.origin = calc::ShownResult::Origin::Calculate;
    r.inputs.course = course;
    r.inputs.wind = QString::number(wind);
    r.inputs.length = QStringLiteral("1000");
    // Quotes, a non-ASCII letter and an asterisk must survive the JSON sent to the server and come
    // back unchanged.
    const QStringList names = {"1 Windward", "2 Wing, \"gybe\"", "Øresund *", "Pin end"};
    // Row 0 is left for the header, so buoy k sits in row k + 1; column 0 holds the name, 1 the
    // latitude, 2 the longitude.
    r.grid.SetRowCount(static_cast<int>(names.size()) + 1);
    for (int k = 0; k < names.size(); ++k) {
        r.grid.SetCell(0, k + 1, names[k]);
        // Steps of 7 minutes modulo 60 keep the four latitudes apart for every wind, also when the
        // minutes wrap: wind 50 gives 50, 57, 4 and 11.
        const int m = (wind + 7 * k) % 60;
        r.grid.SetCell(1, k + 1,
                       format == 0 ? QStringLiteral("55.%1,%2 N")
                                         .arg(m, 2, 10, QLatin1Char('0'))
                                         .arg(wind * 3 + k, 3, 10, QLatin1Char('0'))
                                   : QStringLiteral("55.%1.%2,%3 N")
                                         .arg(m, 2, 10, QLatin1Char('0'))
                                         .arg(k * 13 % 60, 2, 10, QLatin1Char('0'))
                                         .arg(wind % 10));
        r.grid.SetCell(
            2, k + 1,
            format == 0
                ? QStringLiteral("009.%1,%2 W").arg(k, 2, 10, QLatin1Char('0')).arg(wind + 100, 3, 10, QLatin1Char('0'))
                : QStringLiteral("009.%1.%2,%3 W")
                      .arg(k, 2, 10, QLatin1Char('0'))
                      .arg(wind % 60, 2, 10, QLatin1Char('0'))
                      .arg(k));
    }
    return r;
}

// The degrees of a shown text equal a server's number to half the last
// shown digit.
bool SameAsShown(const QString& text, double degrees, bool longitude)
{
    const double shown = exports::ShownDegrees(text, longitude, QString()).toDouble();
    // Two points mean degrees, minutes and seconds, as in "55.46.13,9": half of 0,1 second is
    // about 0.0000139 degrees. One point means decimal minutes, as in "55.24,032": half of 0,001
    // minute is about 0.0000083 degrees.
    const double half = text.count(QLatin1Char('.')) == 2 ? 0.05 / 3600 : 0.0005 / 60;
    return std::fabs(shown - degrees) < half;
}

}  // namespace

// QTest runs the slots in the order of their declaration, and a slot ending in _data fills the
// table for the slot of the same name before it runs.
class TestSignalK : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void streamUrl_data();
    void streamUrl();
    void hostileMessagesAreCounted_data();
    void hostileMessagesAreCounted();
    void loginIsAskedFor();
    void oversizedDiscoveryIsRefused();
    void stableIds();

    void referenceEqualsTheServers();
    void calculatorReadsTheServer();
    void marksReplacedAndRemoved();

private:
    // Needs server_, so it can be called from initTestCase's end until cleanupTestCase.
    QUrl Api(const QString& path) const { return server_->Api(path); }

    std::unique_ptr<testing::SignalKServer> server_;
    quint16 port_ = 0;
    // Empty when the server can be used; otherwise the text shown by the tests that skip.
    QString missing_;
};

// A server that did not start is a failure only when missing_ gives no reason. With a reason the
// run goes on, and the tests that need no real server still count. A failure here would keep QTest
// from running any of them.
void TestSignalK::initTestCase()
{
    server_ = std::make_unique<testing::SignalKServer>(kServerDir);
    const bool up = server_->Start();
    port_ = server_->Port();
    missing_ = server_->Missing();
    if (!up && missing_.isEmpty())
        QFAIL("the Signal K server did not start");
}

void TestSignalK::cleanupTestCase()
{
    server_.reset();
}

void TestSignalK::streamUrl_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("url");
    QTest::newRow("server")
        << QByteArray(R"({"endpoints":{"v1":{"version":"2.23.0","signalk-ws":"ws://boat:3000/signalk/v1/stream"}}})")
        << "ws://boat:3000/signalk/v1/stream";
    QTest::newRow("secure") << QByteArray(R"({"endpoints":{"v1":{"signalk-ws":"wss://boat/signalk/v1/stream"}}})")
                            << "wss://boat/signalk/v1/stream";
    // A well-formed address with another scheme must be refused too, not just broken JSON; an
    // empty text is what a refused document yields.
    QTest::newRow("not a websocket") << QByteArray(R"({"endpoints":{"v1":{"signalk-ws":"file:///etc/passwd"}}})") << "";
    QTest::newRow("number") << QByteArray(R"({"endpoints":{"v1":{"signalk-ws":5}}})") << "";
    QTest::newRow("no endpoints") << QByteArray(R"({"server":{}})") << "";
    QTest::newRow("array") << QByteArray("[1,2]") << "";
    QTest::newRow("cut") << QByteArray(R"({"endpoints":{"v1":{"signalk-ws":"ws://b)") << "";
    QTest::newRow("html") << QByteArray("<html>login</html>") << "";
}

// An empty QUrl prints as an empty text, so one comparison covers both accepted and refused
// documents.
void TestSignalK::streamUrl()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, url);
    QCOMPARE(signalk::StreamUrl(document).toString(), url);
}

// Three outcomes are told apart: a fix, a bad report, or neither. The last is for well-formed
// messages that carry nothing for this vessel, and for oversized ones, which have a counter of
// their own.
void TestSignalK::hostileMessagesAreCounted_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("fixes");
    QTest::addColumn<int>("bad");
    // Left open after "value":, so each row appends the value and then }]}]} to close the entry,
    // the values, the update, the updates and the message.
    const QByteArray self = R"({"context":"vessels.self","updates":[{"values":[{"path":"navigation.position","value":)";
    QTest::newRow("position") << self + R"({"latitude":55.5,"longitude":-9.25}}]}]})" << 1 << 0;
    QTest::newRow("no context")
        << QByteArray(
               R"({"updates":[{"values":[{"path":"navigation.position","value":{"latitude":1,"longitude":2}}]}]})")
        << 1 << 0;
    QTest::newRow("other vessel")
        << QByteArray(
               R"({"context":"vessels.urn:mrn:imo:mmsi:1","updates":[{"values":[{"path":"navigation.position","value":{"latitude":1,"longitude":2}}]}]})")
        << 0 << 0;
    QTest::newRow("latitude as text") << self + R"({"latitude":"55.5","longitude":9}}]}]})" << 0 << 1;
    QTest::newRow("beyond the pole") << self + R"({"latitude":91,"longitude":9}}]}]})" << 0 << 1;
    // 1e400 lies beyond the range of a double (about 1.8e308), so no finite latitude can come of
    // it.
    QTest::newRow("huge number") << self + R"({"latitude":1e400,"longitude":9}}]}]})" << 0 << 1;
    QTest::newRow("value missing") << self + R"(7}]}]})" << 0 << 1;
    QTest::newRow("meta only") << QByteArray(R"({"updates":[{"meta":[{"path":"navigation.position","value":{}}]}]})")
                               << 0 << 0;
    QTest::newRow("update not an object") << QByteArray(R"({"updates":[7]})") << 0 << 1;
    QTest::newRow("values not a list") << QByteArray(R"({"updates":[{"values":{"path":"navigation.position"}}]})") << 0
                                       << 1;
    QTest::newRow("updates not a list") << QByteArray(R"({"updates":"x"})") << 0 << 1;
    QTest::newRow("not JSON") << QByteArray("{{{{") << 0 << 1;
    // Must stay within kMaxMessage to reach the parser; a longer text would count as overlong and
    // the expected bad report would be missing.
    QTest::newRow("deep nesting") << QByteArray(60000, '[') << 0 << 1;
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{}", 5) << 0 << 1;
    QTest::newRow("array") << QByteArray("[]") << 0 << 1;
    // One byte above the limit, the smallest size that has to be turned away.
    QTest::newRow("oversized") << QByteArray(signalk::kMaxMessage + 1, ' ') << 0 << 0;
}

// The hello comes first because it names the own vessel. The row's message follows, and a good
// position last shows that the reader still works after bad input. ReadMessage() reports at once,
// so the spy is read without waiting. "beyond the pole" gives 0 fixes, 1 bad report and 0
// overlong, then 1 fix after the last message.
void TestSignalK::hostileMessagesAreCounted()
{
    QFETCH(QByteArray, message);
    QFETCH(int, fixes);
    QFETCH(int, bad);
    // A link to a port nobody listens on: only its reader is used.
    gps::SignalKLink link(QStringLiteral("127.0.0.1"), 1, QString());
    QSignalSpy arrived(&link, &gps::SourceLink::FixArrived);
    link.ReadMessage(R"({"name":"s","version":"2","self":"vessels.urn:mrn:signalk:uuid:abc"})");
    link.ReadMessage(message);
    QCOMPARE(arrived.size(), fixes);
    // Exact equality also shows that the hello itself is not taken for a bad report.
    QCOMPARE(link.Counts().badReports, quint64(bad));
    QCOMPARE(link.Counts().overlong, quint64(message.size() > signalk::kMaxMessage ? 1 : 0));
    // The hello's own vessel counts as itself.
    link.ReadMessage(
        R"({"context":"vessels.urn:mrn:signalk:uuid:abc","updates":[{"values":[{"path":"navigation.position","value":{"latitude":1,"longitude":2}}]}]})");
    QCOMPARE(arrived.size(), fixes + 1);
}

void TestSignalK::loginIsAskedFor()
{
    FakeHttp server("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // No token and a wrong token must lead to the same text, since the user has to log in either
    // way.
    for (const QString& token : {QString(), QStringLiteral("wrong")}) {
        gps::SignalKLink link(QStringLiteral("127.0.0.1"), server.serverPort(), token);
        QSignalSpy failed(&link, &gps::SourceLink::Failed);
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.at(0).at(0).toString(), signalk::LoginNeeded());
    }

    signalk::MarksPublisher marks;
    marks.SetServer(QStringLiteral("127.0.0.1"), server.serverPort(), QString());
    // Publishing is off until enabled, and without this no Finished would come.
    marks.SetEnabled(true);
    QSignalSpy finished(&marks, &signalk::MarksPublisher::Finished);
    marks.Publish(Result(QStringLiteral("Course"), 10, 0));
    QVERIFY(finished.wait(10000));
    // Four waypoints and one route, each refused and reported separately.
    QCOMPARE(marks.Refusals().size(), 5);
    QVERIFY2(marks.Refusals().at(0).contains(signalk::LoginNeeded()), qPrintable(marks.Refusals().at(0)));
}

void TestSignalK::oversizedDiscoveryIsRefused()
{
    // No Content-Length is sent, so the size shows only as the bytes arrive. The JSON is also left
    // unclosed; the "larger than" text checked below therefore proves a refusal by size and not a
    // parse error.
    FakeHttp server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"a\":\"" +
                    QByteArray(2 * signalk::kMaxMessage, 'x'));
    gps::SignalKLink link(QStringLiteral("127.0.0.1"), server.serverPort(), QString());
    QSignalSpy failed(&link, &gps::SourceLink::Failed);
    QVERIFY(failed.wait(10000));
    QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("larger than")),
             qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(link.Counts().overlong, quint64(1));
}

// An id depends on kind, course and name, and is the same on every call. That lets a later publish
// overwrite a mark in place instead of adding another.
void TestSignalK::stableIds()
{
    const QString a = signalk::StableId("waypoint", "Trapezoid", "1 Windward");
    QCOMPARE(signalk::StableId("waypoint", "Trapezoid", "1 Windward"), a);
    QVERIFY(signalk::StableId("waypoint", "Trapezoid", "2 Wing") != a);
    QVERIFY(signalk::StableId("waypoint", "Triangle", "1 Windward") != a);
    QVERIFY(signalk::StableId("route", "Trapezoid", "1 Windward") != a);
    // The form the server's resources API takes.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));

    // Two buoys of one name are two marks: the second PUT replaced the first.
    calc::ShownResult shown;
    shown.origin = calc::ShownResult::Origin::Calculate;
    shown.inputs.course = "Trapezoid";
    shown.grid.SetRowCount(3);
    // Both rows share the name "Gate" and differ only in latitude, by 0,100 minutes.
    for (int row : {1, 2}) {
        shown.grid.SetCell(0, row, "Gate");
        shown.grid.SetCell(1, row, row == 1 ? "55.40,100 N" : "55.40,200 N");
        shown.grid.SetCell(2, row, "009.05,100 E");
    }
    const signalk::Resources marks = signalk::MakeResources(shown);
    QCOMPARE(marks.waypoints.size(), 2);
    // The first of two equal names keeps the id of the plain name, so marks can still be looked up
    // by course and name; only the second gets a different one.
    QCOMPARE(marks.waypoints[0].first, signalk::StableId("waypoint", "Trapezoid", "Gate"));
    QVERIFY(marks.waypoints[1].first != marks.waypoints[0].first);
    // The id of the second must be repeatable as well, or each publish would leave a new mark
    // behind.
    QCOMPARE(signalk::MakeResources(shown).waypoints[1].first, marks.waypoints[1].first);
}

// The position is compared twice: with the server's own REST answer, and with the numbers of the
// test's NMEA stream. The second check catches an error that link and server would share.
void TestSignalK::referenceEqualsTheServers()
{
    if (!missing_.isEmpty())
        QSKIP(qPrintable(missing_));
    gps::SignalKLink link(QStringLiteral("127.0.0.1"), port_, QString());
    QSignalSpy connected(&link, &gps::SourceLink::Connected);
    QSignalSpy arrived(&link, &gps::SourceLink::FixArrived);
    QSignalSpy failed(&link, &gps::SourceLink::Failed);
    QVERIFY(arrived.wait(15000));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(failed.size(), 0);
    const gps::Fix fix = arrived.at(0).at(0).value<gps::Fix>();
    const QJsonObject rest =
        Get(Api(QStringLiteral("/signalk/v1/api/vessels/self/navigation/position"))).object().value("value").toObject();
    QCOMPARE(fix.lat, rest.value("latitude").toDouble());
    QCOMPARE(fix.lon, rest.value("longitude").toDouble());
    QCOMPARE(fix.lat, 55 + 40.123 / 60);
    // West is negative: 9 degrees 5.121 minutes becomes -9.08535.
    QCOMPARE(fix.lon, -(9 + 5.121 / 60));
    // A lower bound, because further positions may have been read by the time the wait returns.
    QVERIFY(link.Counts().accepted >= 2);  // the hello and the position
    QCOMPARE(link.Counts().Ignored(), quint64(0));
}

// kelvane-calc --gps signalk://HOST:PORT: the same fix, as the two texts of
// the format, taken once three fixes in a row agree.
void TestSignalK::calculatorReadsTheServer()
{
    if (!missing_.isEmpty())
        QSKIP(qPrintable(missing_));
    QProcess calc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QTemporaryDir home;
    env.insert(QStringLiteral("HOME"), home.path());  // no stored source or token of the user's
    // XDG_CONFIG_HOME takes precedence over HOME when the configuration folder is looked up, so
    // leaving it set would undo the line above.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    calc.setProcessEnvironment(env);
    calc.start(QStringLiteral(KELVANE_CALC_PATH),
               {QStringLiteral("--gps"), QStringLiteral("signalk://127.0.0.1:%1").arg(port_),
                QStringLiteral("--gps-timeout"), QStringLiteral("15")});
    // Waiting with the event loop running: this process feeds the server.
    QSignalSpy finished(&calc, &QProcess::finished);
    QVERIFY(finished.wait(30000));
    // On a bad exit the calculator's own error text becomes the failure message.
    QVERIFY2(calc.exitCode() == 0, calc.readAllStandardError().constData());
    // Longitude degrees have two digits here, unlike the three of the grids above. -9.08535 gives
    // 9 degrees and 0.08535 * 60 = 5.121 minutes, printed as "09.05,121 W".
    QCOMPARE(QString::fromUtf8(calc.readAllStandardOutput()), QStringLiteral("55.40,123 N\n09.05,121 W\n"));
}

void TestSignalK::marksReplacedAndRemoved()
{
    if (!missing_.isEmpty())
        QSKIP(qPrintable(missing_));
    signalk::MarksPublisher marks;
    marks.SetServer(QStringLiteral("127.0.0.1"), port_, QString());
    QSignalSpy finished(&marks, &signalk::MarksPublisher::Finished);
    marks.Publish(Result(QStringLiteral("Trapezoid"), 0, 0));
    QVERIFY(!finished.wait(300));  // off by default
    // Checked on the server too: a missing signal alone would not prove that nothing was sent.
    QVERIFY(Get(Api(QStringLiteral("/signalk/v2/api/resources/waypoints"))).object().isEmpty());

    marks.SetEnabled(true);
    calc::ShownResult last;
    // The ids do not depend on the position, so a hundred rounds write to the same marks,
    // alternating between the two formats. Waiting for Finished each time keeps one publish from
    // overlapping the next.
    for (int wind = 0; wind < 100; ++wind) {
        last = Result(QStringLiteral("Trapezoid"), wind, wind % 2);
        marks.Publish(last);
        QVERIFY(finished.wait(10000));
        QVERIFY2(marks.Refusals().isEmpty(), qPrintable(marks.Refusals().join('\n')));
    }
    const QJsonObject waypoints = Get(Api(QStringLiteral("/signalk/v2/api/resources/waypoints"))).object();
    // The server must hold one waypoint per buoy, not the sum of the rounds.
    QCOMPARE(waypoints.size(), last.BuoyCount());
    for (int row = 1; row <= last.BuoyCount(); ++row) {
        const QString name = last.grid.Cell(0, row);
        const QJsonObject w = waypoints.value(signalk::StableId("waypoint", "Trapezoid", name)).toObject();
        QCOMPARE(w.value("name").toString(), name);
        // GeoJSON puts longitude before latitude, so index 0 belongs to column 2 of the grid and
        // index 1 to column 1. After the last round, wind 99, the first buoy shows "009.00.39,0
        // W", which is -9.010833 degrees.
        const QJsonArray c = w.value("feature").toObject().value("geometry").toObject().value("coordinates").toArray();
        QVERIFY2(SameAsShown(last.grid.Cell(2, row), c.at(0).toDouble(), true), qPrintable(last.grid.Cell(2, row)));
        QVERIFY2(SameAsShown(last.grid.Cell(1, row), c.at(1).toDouble(), false), qPrintable(last.grid.Cell(1, row)));
    }
    const QJsonObject routes = Get(Api(QStringLiteral("/signalk/v2/api/resources/routes"))).object();
    // Must hold before begin() is dereferenced below.
    QCOMPARE(routes.size(), 1);
    const QJsonArray line = routes.begin()
                                ->toObject()
                                .value("feature")
                                .toObject()
                                .value("geometry")
                                .toObject()
                                .value("coordinates")
                                .toArray();
    // One point per buoy; the first one is then matched with row 1 to show where the route starts.
    QCOMPARE(line.size(), last.BuoyCount());
    QVERIFY(SameAsShown(last.grid.Cell(1, 1), line.at(0).toArray().at(1).toDouble(), false));

    // Another course replaces the marks of the first; a cleared grid removes
    // them all.
    marks.Publish(Result(QStringLiteral("Triangle"), 5, 0));
    QVERIFY(finished.wait(10000));
    // Both courses have the same number of buoys but different ids, so an equal count means the
    // old waypoints were deleted; left in place, they would make it eight.
    QCOMPARE(Get(Api(QStringLiteral("/signalk/v2/api/resources/waypoints"))).object().size(), last.BuoyCount());
    QVERIFY(Get(Api(QStringLiteral("/signalk/v2/api/resources/routes")))
                .object()
                .contains(signalk::StableId("route", "Triangle", QString())));
    // An empty result is still a publish: it has to end with Finished and take away the waypoints
    // and the route of "Triangle".
    marks.Publish(calc::ShownResult{});
    QVERIFY(finished.wait(10000));
    QVERIFY2(marks.Refusals().isEmpty(), qPrintable(marks.Refusals().join('\n')));
    QVERIFY(Get(Api(QStringLiteral("/signalk/v2/api/resources/waypoints"))).object().isEmpty());
    QVERIFY(Get(Api(QStringLiteral("/signalk/v2/api/resources/routes"))).object().isEmpty());
}

// Gives the tests an application object without a GUI, so they run without a display; the moc
// include is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSignalK)
#include "tst_signalk.moc"
