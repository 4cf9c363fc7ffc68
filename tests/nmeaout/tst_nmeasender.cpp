// The sender on a loopback port with real TCP clients, and on a
// pseudo-terminal as its serial device.
#include "nmeaout/sender.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace {

// A calculated result with an empty heading in row 0 and the buoys from row 1. The minutes are k %
// 60 in two digits, so buoy 5 is at 55.05,123 and buoy 61 at 55.01,123, and they stay below 60 for
// a large count.
calc::ShownResult Result(int buoys)
{
    calc::ShownResult r;
    r.origin = calc::ShownResult::Origin::Calculate;
    r.inputs.course = QStringLiteral("Trapezoid");
    r.grid.SetRowCount(buoys + 1);
    for (int k = 1; k <= buoys; ++k) {
        r.grid.SetCell(0, k, QStringLiteral("Buoy %1").arg(k));
        r.grid.SetCell(1, k, QStringLiteral("55.%1,123 N").arg(k % 60, 2, 10, QLatin1Char('0')));
        r.grid.SetCell(2, k, QStringLiteral("009.05,120 E"));
    }
    return r;
}

// Returns nullptr when no connection comes within five seconds. The kernel can complete a
// connection before the sender has taken it over, so a test that needs the client counted waits on
// Clients() as well.
std::unique_ptr<QTcpSocket> Connect(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

// Reads from `socket` until `size` bytes came or `ms` passed.
QByteArray ReadAtLeast(QTcpSocket& socket, qsizetype size, int ms = 5000)
{
    QByteArray got = socket.readAll();
    QElapsedTimer clock;
    clock.start();
    while (got.size() < size && clock.elapsed() < ms) {
        // qWait runs the event loop, which the sender and the client, both living in this thread,
        // need to move their bytes. The result may be longer than size, and shorter after a
        // timeout.
        QTest::qWait(10);
        got += socket.readAll();
    }
    return got;
}

}  // namespace

class TestNmeaSender : public QObject {
    Q_OBJECT

private slots:
    void clientsGetEachPublishAndTheRepeat();
    void clearedResultSendsNothing();
    void refusedPositionsAreSaid();
    void clientThatDoesNotReadStaysBounded();
    void tooManyClientsAndTakenPort();
    void serialDevice();
};

void TestNmeaSender::clientsGetEachPublishAndTheRepeat()
{
    nmeaout::Sender sender;
    QCOMPARE(sender.Listen(QHostAddress::LocalHost, 0), QString());
    QVERIFY(sender.Port() != 0);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(Connect(sender.Port()));
        QVERIFY(clients.back());
    }
    QTRY_COMPARE(sender.Clients(), 3);

    sender.Publish(Result(4));
    const QByteArray bytes = nmeaout::MakeMarkSentences(Result(4).grid, QStringLiteral("Trapezoid")).Bytes();
    QCOMPARE(sender.Sentences().Bytes(), bytes);
    for (auto& c : clients)
        QCOMPARE(ReadAtLeast(*c, bytes.size()), bytes);

    // A client that comes later gets them at once; all get the repeat.
    clients.push_back(Connect(sender.Port()));
    QCOMPARE(ReadAtLeast(*clients.back(), bytes.size()), bytes);
    sender.SetRepeatInterval(200);
    sender.Publish(Result(4));
    // Publish sends at once and the repeat follows near 200 and 400 ms, so 500 ms make room for
    // three rounds.
    QTest::qWait(500);
    for (auto& c : clients) {
        const QByteArray got = ReadAtLeast(*c, 3 * bytes.size(), 2000);
        QVERIFY(got.size() >= 3 * bytes.size());
        // The division counts whole rounds; a piece of one makes the lengths differ and the
        // comparison fail.
        QCOMPARE(got, bytes.repeated(got.size() / bytes.size()));
    }

    clients.front()->disconnectFromHost();
    QTRY_COMPARE(sender.Clients(), 3);
}

void TestNmeaSender::clearedResultSendsNothing()
{
    nmeaout::Sender sender;
    sender.SetRepeatInterval(50);
    QCOMPARE(sender.Listen(QHostAddress::LocalHost, 0), QString());
    auto client = Connect(sender.Port());
    QVERIFY(client);
    sender.Publish(Result(2));
    QVERIFY(!ReadAtLeast(*client, 1).isEmpty());
    sender.Publish(calc::ShownResult{});
    // Rounds sent before the result was cleared may still be on their way, so they are read and
    // dropped first. The 300 ms after that span six repeat intervals.
    QTest::qWait(50);
    client->readAll();
    QTest::qWait(300);
    QCOMPARE(client->readAll(), QByteArray());
    QVERIFY(sender.Sentences().sentences.isEmpty());
}

void TestNmeaSender::refusedPositionsAreSaid()
{
    nmeaout::Sender sender;
    calc::ShownResult r = Result(2);
    // Column 1, row 2 is the latitude of Buoy 2. One refused position leaves no sentences at all,
    // not even for Buoy 1, and the next good result clears the refusal.
    r.grid.SetCell(1, 2, QStringLiteral("90.00,001 N"));
    sender.Publish(r);
    QVERIFY2(sender.Refusal().contains(QStringLiteral("Buoy 2")), qPrintable(sender.Refusal()));
    QVERIFY(sender.Sentences().sentences.isEmpty());
    sender.Publish(Result(2));
    QCOMPARE(sender.Refusal(), QString());
}

void TestNmeaSender::clientThatDoesNotReadStaysBounded()
{
    nmeaout::Sender sender;
    // An hour between repeats keeps the timer out of the test, so the rounds are the one from
    // Publish and the 399 from SendNow and can be counted exactly.
    sender.SetRepeatInterval(3600 * 1000);
    QCOMPARE(sender.Listen(QHostAddress::LocalHost, 0), QString());
    auto stuck = Connect(sender.Port());
    auto reader = Connect(sender.Port());
    QVERIFY(stuck && reader);
    stuck->setReadBufferSize(1);  // takes one byte, then leaves the rest in the kernel
    QTRY_COMPARE(sender.Clients(), 2);

    sender.Publish(Result(500));  // about 22 kB a round
    const QByteArray round = sender.Sentences().Bytes();
    QByteArray got;
    const int rounds = 400;  // far more than the kernel's buffers hold
    for (int i = 1; i < rounds; ++i) {
        sender.SendNow();
        QTest::qWait(1);
        got += reader->readAll();
        // The bound leaves room for one whole round on top of the limit.
        QVERIFY(sender.Backlog() <= nmeaout::Sender::kMaxBacklog + round.size());
    }
    QTest::qWait(200);
    got += reader->readAll();
    // The reader got whole rounds, most of them; the one that does not read
    // was left out of most.
    QCOMPARE(got, round.repeated(got.size() / round.size()));
    QVERIFY(got.size() / round.size() > rounds / 2);
    QVERIFY(sender.SkippedRounds() > rounds / 2);
    // A round counts once per client, as sent or as skipped: 400 rounds for two clients make 800.
    QCOMPARE(sender.SentRounds() + sender.SkippedRounds(), quint64(2 * rounds));
}

void TestNmeaSender::tooManyClientsAndTakenPort()
{
    nmeaout::Sender sender;
    QCOMPARE(sender.Listen(QHostAddress::LocalHost, 0), QString());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < nmeaout::Sender::kMaxClients + 1; ++i)
        clients.push_back(Connect(sender.Port()));
    QTRY_COMPARE(sender.Clients(), nmeaout::Sender::kMaxClients);
    // The extra client can connect at first, since the kernel completes the connection, and is
    // then closed from the sender's side.
    QTRY_COMPARE(clients.back()->state(), QAbstractSocket::UnconnectedState);

    nmeaout::Sender second;
    const QString why = second.Listen(QHostAddress::LocalHost, sender.Port());
    QVERIFY2(why.contains(QString::number(sender.Port())), qPrintable(why));
    QCOMPARE(second.Port(), quint16(0));
}

void TestNmeaSender::serialDevice()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    ::fcntl(master, F_SETFL, O_NONBLOCK);

    nmeaout::Sender sender;
    QCOMPARE(sender.OpenSerial(slave, 4800), QString());
    sender.Publish(Result(3));
    const QByteArray bytes = sender.Sentences().Bytes();
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < bytes.size() && clock.elapsed() < 5000) {
        QTest::qWait(10);
        char buffer[4096];
        // The master does not block, so with nothing to read the call gives -1 and the loop goes
        // back to qWait, where the sender gets to write.
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
    }
    // Terminal output processing can turn LF into CR LF, which would add a byte to each sentence,
    // so equal bytes also show that the device passes them unchanged.
    QCOMPARE(got, bytes);
    sender.Stop();
    ::close(master);

    const QString why = sender.OpenSerial(QStringLiteral("/nonexistent/ttyX"), 4800);
    QVERIFY2(why.contains(QStringLiteral("/nonexistent/ttyX")), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestNmeaSender)
#include "tst_nmeasender.moc"
