// The GPS client against real sources: a gpsd fed by gpsfake, a gpsd-like
// server that sends broken reports through the real client library, and an
// NMEA 0183 server with good and broken sentences. Every wait has a limit.
// The links come from the GPS module of the build, as in the program.
#include "gps/client.h"
#include "gps/fix.h"
#include "gps/linkmaker.h"
#include "gpstest.h"
#include "platform/modules.h"

#include <QtTest>

#include <pty.h>
#include <unistd.h>

using namespace testing;

namespace {

// The position of tests/gps/data/fix.nmea: 55 40.1234 N, 012 34.5678 E.
constexpr double kLat = 55 + 40.1234 / 60;
// Degrees and minutes become decimal degrees: 12 + 34.5678 / 60 = 12.57613. Rmc() has the same
// position as its default, so tests with and without gpsfake compare against the same two
// constants.
constexpr double kLon = 12 + 34.5678 / 60;
// An upper limit, not a delay: the QTRY macros run the event loop and go on as soon as their
// condition holds.
constexpr int kWaitMs = 20000;

// Leaves the kind at its default, which the tests rely on being gpsd. The host is quoted in the
// expected messages as "localhost".
gps::SourceChoice Gpsd(quint16 port)
{
    gps::SourceChoice choice;
    choice.host = QStringLiteral("localhost");
    choice.port = port;
    return choice;
}

gps::SourceChoice NmeaTcp(quint16 port)
{
    gps::SourceChoice choice;
    choice.kind = gps::SourceKind::NmeaTcp;
    choice.host = QStringLiteral("127.0.0.1");
    choice.port = port;
    return choice;
}

QByteArray Rmc(int second, const char* lat = "5540.1234", const char* lon = "01234.5678", char status = 'A')
{
    return Nmea(QStringLiteral("GPRMC,1200%1.00,%2,%3,N,%4,E,5.0,90.0,220626,,,A")
                    .arg(second, 2, 10, QLatin1Char('0'))
                    .arg(QLatin1Char(status))
                    .arg(QLatin1String(lat), QLatin1String(lon))
                    .toLatin1());
}

// The fields are pasted in as raw JSON, which lets a caller leave one out or give it the wrong
// type.
QByteArray Tpv(const QByteArray& fields)
{
    return "{\"class\":\"TPV\",\"device\":\"/dev/fake\"," + fields + "}\n";
}

}  // namespace

// Runs gps::Client against servers inside the test process, a gpsd started by gpsfake and a pseudo
// terminal. Most tests set a source, wait for Connected, send bytes and then check the last fix,
// the counters and the texts for the user. Client and FeedServer live in the same thread, so
// nothing moves between them until a QTRY wait or qWait runs the event loop. The module folder is
// shared by the whole process and has to be set before a client needs its link.
class TestGpsClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void moduleThatCannotBeUsed_data();
    void moduleThatCannotBeUsed();
    void gpsdFixThroughGpsfake();
    void gpsdThatDoesNotAnswer();
    void gpsdReportsWithMissingAndWrongFields();
    void nmeaOverTcpWithGoodAndBrokenSentences();
    void nmeaPositionFromGgaOrGllAlone_data();
    void nmeaPositionFromGgaOrGllAlone();
    void nmeaReceiverClockSteppingBackDoesNotFreezeTheFix();
    void nmeaSourceWithoutUsableSentencesSaysWhatIsMissing_data();
    void nmeaSourceWithoutUsableSentencesSaysWhatIsMissing();
    void nmeaMegabyteWithoutLineEndThenASentence();
    void nmeaFloodLeavesTheEventLoopRunning();
    void nmeaFromASerialDevice();
};

// Runs once, before the other tests, so that they find the module that was built along with them.
void TestGpsClient::initTestCase()
{
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
}

void TestGpsClient::moduleThatCannotBeUsed_data()
{
    QTest::addColumn<QByteArray>("content");  // of kelvane-gps.so; none: no file
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << QByteArray() << "cannot be used: module kelvane-gps.so is not installed";
    // The expected text stops at the bracket because what follows is the reason for the failed
    // load; the test compares only the start.
    QTest::newRow("not a library") << QByteArray("not a library")
                                   << "cannot be used: module kelvane-gps.so cannot be loaded (";
}

// The client says why it has no fix, and tries the module no more than once.
void TestGpsClient::moduleThatCannotBeUsed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Empty content stands for the "missing" row, where the folder stays empty. The file is closed
    // at the end of this block, so its bytes are on disk before the client looks for it.
    if (!content.isEmpty()) {
        QFile file(folder.filePath(gps::kModuleFileName));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    plat::SetModuleFolder(folder.path());
    const quint16 port = FreePort();
    {
        // The inner block ends the client's life before the module folder is set back.
        gps::Client client;
        client.SetSource(Gpsd(port));
        QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::NotAnswering, kWaitMs);
        QString text;
        QVERIFY(!client.UsableFix(&text));
        const QString expected = QString("No GPS fix: gpsd at localhost:%1 ").arg(port) + why;
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        // With the file gone, a second try would report "is not installed" in place of "cannot be
        // loaded". Getting the same text again below shows that the first result was kept. In the
        // "missing" row there is nothing to remove, so a failure is accepted there.
        QVERIFY(QFile::remove(folder.filePath(gps::kModuleFileName)) || content.isEmpty());
        client.SetSource(Gpsd(port));
        QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::NotAnswering, kWaitMs);
        QVERIFY(!client.UsableFix(&text));
        QVERIFY2(text.startsWith(expected), qPrintable(text));
    }
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
}

void TestGpsClient::gpsdFixThroughGpsfake()
{
    const quint16 port = FreePort();
    GpsFake fake;
    // A machine without gpsfake, or where gpsd does not come up, skips the test and does not fail
    // it.
    if (const QString why = fake.Start(QStringLiteral(KELVANE_GPS_DATA "/fix.nmea"), port); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("gpsd cannot be started: ") + why));

    gps::Client client;
    client.SetSource(Gpsd(port));
    // gpsd may report a 2D fix first, before the altitude comes.
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix() && client.LastFix()->mode == 3, kWaitMs);
    QCOMPARE(client.State(), gps::LinkState::Connected);
    // A copy, because the log loops and later reports replace the client's last fix while the
    // checks run.
    const gps::Fix fix = *client.LastFix();
    // 1e-8 degrees of latitude is about a millimetre.
    QVERIFY2(std::fabs(fix.lat - kLat) < 1e-8 && std::fabs(fix.lon - kLon) < 1e-8,
             qPrintable(QString("%1 %2").arg(fix.lat, 0, 'g', 12).arg(fix.lon, 0, 'g', 12)));
    QString why;
    QVERIFY(client.UsableFix(&why).has_value());
    // Digits are cut, not rounded. In format 1 the longitude's 0.5678 minutes are 34.068 seconds,
    // shown as 34,0 where rounding would give 34,1.
    QCOMPARE(gps::FormatFix(fix, 0).latitude, QString("55.40,123 N"));
    QCOMPARE(gps::FormatFix(fix, 1).longitude, QString("12.34.34,0 E"));
    // Only the start is compared, as the text goes on after the kind of fix.
    QVERIFY2(client.StatusText().startsWith(QString("gpsd at localhost:%1: 3D fix").arg(port)),
             qPrintable(client.StatusText()));

    // The daemon goes away: the client says so and keeps trying; when it is
    // back, the fixes come again.
    fake.Stop();
    // Stop() blocks without running the event loop, so the client learns of the lost connection
    // only during this wait.
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::NotAnswering, kWaitMs);
    QVERIFY(!client.UsableFix(&why));
    QCOMPARE(why, QString("No GPS fix: gpsd at localhost:%1 does not answer").arg(port));
    // The same port again, since the client still has its old source and must find the daemon
    // there by itself.
    if (const QString again = fake.Start(QStringLiteral(KELVANE_GPS_DATA "/fix.nmea"), port); !again.isEmpty())
        QSKIP(qPrintable(QStringLiteral("gpsd cannot be started again: ") + again));
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::Connected, kWaitMs);
    // Being connected does not yet mean having a fix, so the fix gets a wait of its own. The
    // reason is not wanted here, hence the null pointer.
    QTRY_VERIFY_WITH_TIMEOUT(client.UsableFix(nullptr).has_value(), kWaitMs);
}

void TestGpsClient::gpsdThatDoesNotAnswer()
{
    const quint16 port = FreePort();
    gps::Client client;
    client.SetSource(Gpsd(port));
    QString why;
    // No event has been handled since SetSource(), so the first attempt cannot have failed yet.
    // The user gets the same message as after the failure.
    QVERIFY(!client.UsableFix(&why));
    QCOMPARE(why, QString("No GPS fix: gpsd at localhost:%1 does not answer").arg(port));
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::NotAnswering, kWaitMs);
    QVERIFY(!client.UsableFix(&why));
    QCOMPARE(why, QString("No GPS fix: gpsd at localhost:%1 does not answer").arg(port));

    gps::SourceChoice none;
    none.kind = gps::SourceKind::None;
    client.SetSource(none);
    // Checked without a wait: taking the source away has to show at once.
    QCOMPARE(client.State(), gps::LinkState::NoSource);
    QVERIFY(!client.UsableFix(&why));
    QVERIFY(why.startsWith("No GPS fix: no GPS source"));
}

// Sends the bad reports first and a good one last. TCP keeps the order, so once the good fix is
// there, what was sent before it has gone through the client, and the counters can be compared.
void TestGpsClient::gpsdReportsWithMissingAndWrongFields()
{
    // What a daemon could send that the library reads but the program must not take.
    const QByteArray good = Tpv("\"mode\":3,\"lat\":55.5,\"lon\":12.25,\"eph\":4.5,\"speed\":2.0,\"track\":45.0");
    FeedServer server(
        "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\",\"proto_major\":3,\"proto_minor\":14}\n");
    gps::Client client;
    client.SetSource(Gpsd(server.Port()));
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::Connected, kWaitMs);
    // Holds the reports back until the client has asked for them with its WATCH command.
    QTRY_VERIFY_WITH_TIMEOUT(server.received.contains("WATCH"), kWaitMs);

    server.Send(Tpv("\"mode\":3,\"lon\":12.25"));                   // latitude missing
    server.Send(Tpv("\"mode\":3,\"lat\":\"55.5\",\"lon\":12.25"));  // latitude a string
    server.Send(Tpv("\"mode\":3,\"lat\":155.5,\"lon\":12.25"));     // latitude out of range
    server.Send(Tpv("\"mode\":\"3\",\"lat\":55.5,\"lon\":12.25"));  // mode a string
    server.Send(Tpv("\"mode\":1"));                                 // no fix
    // Two lines in one write, and each counts as a bad report of its own.
    server.Send("this is not JSON at all\n{\"class\":\n");
    // libgps's gps_unpack never returns from these two lines (fuzz findings).
    server.Send("{\"class\":\"TPV\",\"mode\":3,\"lat\":5,\"lon\":5}\"class\":\"TPV\"\n");
    server.Send("{\"class<<<<\":\"TPV\",\"device\":\"/dev/pts/0\",\"mode\":3,\"class\":\"TPV\",\"deck\":90.0}\n");
    // Counted as overlong and not among the bad reports.
    server.Send(QByteArray(1024 * 1024, '{') + "\n");  // a megabyte without a line end
    server.Send(good);
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix().has_value(), kWaitMs);
    // 9 degrees of latitude at about 111 km each. It is sent only after the good fix was taken,
    // because a jump needs an earlier position to be measured from.
    server.Send(Tpv("\"mode\":3,\"lat\":64.5,\"lon\":12.25"));  // 1,000 km away
    QTRY_COMPARE_WITH_TIMEOUT(client.Counts().jumps, 1u, kWaitMs);

    // Still the good report: the jump was counted but did not replace it.
    const gps::Fix fix = *client.LastFix();
    QCOMPARE(fix.lat, 55.5);
    QCOMPARE(fix.lon, 12.25);
    QCOMPARE(fix.horizontalAccuracy, 4.5);
    QCOMPARE(fix.speed, 2.0);
    QCOMPARE(fix.track, 45.0);
    const gps::Counters c = client.Counts();
    QCOMPARE(c.badReports, 8u);  // four bad fields, two lines not JSON, the two that hang gps_unpack
    QVERIFY(c.noFix >= 1);
    QCOMPARE(c.overlong, 1u);
    // Bad input must not cost the connection.
    QCOMPARE(client.State(), gps::LinkState::Connected);
}

void TestGpsClient::nmeaOverTcpWithGoodAndBrokenSentences()
{
    FeedServer server;
    gps::Client client;
    client.SetSource(NmeaTcp(server.Port()));
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::Connected, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1, kWaitMs);

    QByteArray badSum = Rmc(1, "5540.9999");
    // A sentence ends in two checksum digits, CR and LF, so size - 3 is the second digit. Swapping
    // it for 0, or for 1 if it was 0, gives a wrong sum whatever the right one is.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    QByteArray log;
    log += Rmc(0);
    log += badSum;                                            // bad checksum
    // The first 25 characters end at "5540.9", in the middle of the latitude and before the
    // checksum.
    log += Rmc(2, "5540.9999").left(25) + "\r\n";             // cut
    log += QByteArray("$GPRMC,\x01\x02\xfe\xff*00\r\n", 17);  // binary
    log += "$GPRMC," + QByteArray(400, '9') + "*00\r\n";      // overlong
    log += Rmc(3, "5540.9999", "01234.5678", 'V');            // status V: no fix
    log += Rmc(4, "6540.1234");                               // 1,100 km north within a second
    // 65 against 55 degrees, so 10 degrees in one second.
    log += Rmc(5, "5540.1240");                               // 1 m from the first
    // 0.0006 minutes of latitude, at 1852 m to the minute, is 1.1 m.
    log += Rmc(6, "-5540.1240");                              // a sign: no NMEA coordinate
    server.Send(log);

    // The second good position lies 0.0006 / 60 = 1e-5 degrees north of the first, so a margin of
    // 1e-6 tells them apart.
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix() && client.LastFix()->lat > kLat + 1e-6, kWaitMs);
    // The sentence with the sign is the last one sent. Once it is counted the other counters are
    // final.
    QTRY_COMPARE_WITH_TIMEOUT(client.Counts().badCoordinates, 1u, kWaitMs);
    const gps::Fix fix = *client.LastFix();
    QVERIFY2(std::fabs(fix.lat - (55 + 40.1240 / 60)) < 1e-9, qPrintable(QString::number(fix.lat, 'g', 12)));
    QVERIFY(std::fabs(fix.lon - kLon) < 1e-9);
    // Knots become metres per second: 5 * 1852 / 3600 = 2.572.
    QVERIFY(std::fabs(fix.speed - 5.0 * 1852 / 3600) < 1e-6);
    const gps::Counters c = client.Counts();
    QCOMPARE(c.badChecksum, 1u);
    QCOMPARE(c.cut, 1u);
    QCOMPARE(c.binary, 1u);
    QCOMPARE(c.overlong, 1u);
    QCOMPARE(c.noFix, 1u);
    QCOMPARE(c.jumps, 1u);
    // Counts sentences that could be read, not fixes: those of seconds 0, 3, 4 and 5. The one with
    // status V also counts under noFix, and the one far north under jumps.
    QCOMPARE(c.accepted, 4u);

    // The source closes: the client connects again by itself.
    server.DropClient();
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::NotAnswering, kWaitMs);
    // The server counts connections over its whole life, so 2 means the client came back without
    // another SetSource().
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::Connected, kWaitMs);
}

void TestGpsClient::nmeaPositionFromGgaOrGllAlone_data()
{
    QTest::addColumn<QByteArray>("first");  // two moments, the second 1 m north of the first
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("mode");
    // GGA carries an altitude, which makes the fix 3D. GLL has none and stays at 2D.
    QTest::newRow("GGA alone") << Nmea("GPGGA,120000.00,5540.1234,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,")
                               << Nmea("GPGGA,120001.00,5540.1240,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,") << 3;
    QTest::newRow("GLL alone") << Nmea("GPGLL,5540.1234,N,01234.5678,E,120000.00,A,A")
                               << Nmea("GPGLL,5540.1240,N,01234.5678,E,120001.00,A,A") << 2;
    // Both sentences have the same time and belong to one moment. The altitude from GGA has to
    // reach the fix although RMC came first.
    QTest::newRow("RMC and GGA") << Rmc(0) + Nmea("GPGGA,120000.00,5540.1234,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,")
                                 << Rmc(1, "5540.1240") +
                                        Nmea("GPGGA,120001.00,5540.1240,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,")
                                 << 3;
}

void TestGpsClient::nmeaPositionFromGgaOrGllAlone()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, mode);
    FeedServer server;
    gps::Client client;
    client.SetSource(NmeaTcp(server.Port()));
    // Waits for both ends. The client may count itself connected before the server has picked up
    // the socket, and until then Send() drops its bytes and returns false.
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client.State() == gps::LinkState::Connected, kWaitMs);
    server.Send(first);
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix().has_value(), kWaitMs);
    QVERIFY(std::fabs(client.LastFix()->lat - kLat) < 1e-9);
    server.Send(second);
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix()->lat > kLat + 1e-6, kWaitMs);
    QVERIFY(std::fabs(client.LastFix()->lat - (55 + 40.1240 / 60)) < 1e-9);
    QVERIFY(std::fabs(client.LastFix()->lon - kLon) < 1e-9);
    QCOMPARE(client.LastFix()->mode, mode);
    QString why;
    QVERIFY2(client.UsableFix(&why).has_value(), qPrintable(why));
    QVERIFY2(client.StatusText().contains(QString(": %1D fix, 0 s old").arg(mode)), qPrintable(client.StatusText()));
    // Good sentences must not land in a counter of refused ones, not even when two of them
    // describe the same moment.
    QCOMPARE(client.Counts().Ignored(), 0u);
}

// RMC and GGA every 0.5 s, the receiver's clock set back an hour: the
// fixes are held back briefly, then taken again with the dialog saying so;
// a fix is never older than the last moment that came.
void TestGpsClient::nmeaReceiverClockSteppingBackDoesNotFreezeTheFix()
{
    FeedServer server;
    gps::Client client;
    qint64 now = 0;
    // The client reads its time in milliseconds from this variable, so the ages depend on the test
    // and not on the speed of the machine.
    client.SetClock([&now] { return now; });
    int taken = 0;
    connect(&client, &gps::Client::FixUpdated, this, [&] { ++taken; });
    client.SetSource(NmeaTcp(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client.State() == gps::LinkState::Connected, kWaitMs);

    // RMC and GGA for one time, with the seconds given in tenths and the minutes fixed at 0:
    // moment(12, 15, ...) is stamped 120001.50.
    auto moment = [&](int hour, int tenths, const char* lat) {
        const QString time = QString("%1%2%3.%4")
                                 .arg(hour, 2, 10, QLatin1Char('0'))
                                 .arg(0, 2, 10, QLatin1Char('0'))
                                 .arg(tenths / 10, 2, 10, QLatin1Char('0'))
                                 .arg(tenths % 10 * 10, 2, 10, QLatin1Char('0'));
        return Nmea(QString("GPRMC,%1,A,%2,N,01234.5678,E,0.5,0.0,220626,,,A").arg(time, lat).toLatin1()) +
               Nmea(QString("GPGGA,%1,%2,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,").arg(time, lat).toLatin1());
    };
    // Each moment is delivered after the pause that ends it.
    auto send = [&](const QByteArray& bytes) {
        // A moment ends up either taken or held back, so the sum of both counts rises in either
        // case and shows that it was handled.
        const quint64 before = taken + client.Counts().clockHeld;
        server.Send(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(taken + client.Counts().clockHeld > before, kWaitMs);
        // Moves on only after the moment was handled, so the fix is stamped with the old time and
        // the next one comes 500 ms later, in step with the receiver.
        now += 500;
    };
    for (int k = 0; k < 4; ++k)
        send(moment(12, k * 5, "5540.1234"));
    QCOMPARE(taken, 4);
    QCOMPARE(client.ClockText(), QString());

    // The last moment was 12:00:01.5 and half a second has passed, so 12:00:02.0 was due.
    // 11:00:02.0 is exactly one hour behind that.
    send(moment(11, 20, "5540.1235"));
    QCOMPARE(client.Counts().clockHeld, 1u);
    QCOMPARE(client.ClockText(), QString("stepped back 1 h 00 min 00 s; its fixes wait until 3 agree"));
    send(moment(11, 25, "5540.1236"));
    // The third moment on the new time makes the three that agree. It is taken at once, so two
    // were held and the fifth fix is in.
    send(moment(11, 30, "5540.1237"));
    QCOMPARE(client.Counts().clockHeld, 2u);
    QCOMPARE(taken, 5);
    QCOMPARE(client.ClockText(), QString("stepped back 1 h 00 min 00 s; its fixes are taken again since 3 agreed"));
    for (int k = 0; k < 6; ++k) {
        send(moment(11, 35 + k * 5, "5540.1238"));
        // send() added 500 ms after the fix came. An age based on the receiver's clock would be
        // off by the hour.
        QCOMPARE(client.AgeMs(*client.LastFix()), 500);  // "now" has moved on since it came
        QVERIFY(client.UsableFix(nullptr).has_value());
    }
    // Four before the step, the one that completed the three, and these six.
    QCOMPARE(taken, 11);
    QVERIFY(std::fabs(client.LastFix()->lat - (55 + 40.1238 / 60)) < 1e-9);
}

void TestGpsClient::nmeaSourceWithoutUsableSentencesSaysWhatIsMissing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("missing");  // the end of the message
    QTest::addColumn<QString>("status");   // the end of the state line
    const QString none = ", no complete sentence in 10 s";
    // The message names a span of 10 s, which the test passes by moving its own clock and not by
    // waiting.
    QTest::newRow("part of a sentence, no line end")
        << QByteArray("$GPRMC,120000.00,A,5540") << none << "connected, no fix (no complete sentence in 10 s)";
    QTest::newRow("a line of junk that never ends")
        << QByteArray(150, 'x') << none << "connected, no fix (no complete sentence in 10 s)";
    // The last checksum digit is changed, as in the test with good and broken sentences.
    QByteArray badSum = Rmc(0);
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    QTest::newRow("only bad checksums") << badSum << none << "connected, no fix (no complete sentence in 10 s)";
    // The checksum is right and the line whole, so the message may not claim that no complete
    // sentence came; what is missing is a position.
    QTest::newRow("only coordinates in the wrong form") << Rmc(0, "-5540.1234") << ", no position received"
                                                        << "connected, no fix";
    QTest::newRow("satellites in view, no position") << Nmea("GPGSV,1,1,01,01,45,090,40") << ", no position received"
                                                     << "connected, no fix";
    // What a receiver sends before it has a position: status V and empty coordinates.
    QTest::newRow("status V") << Rmc(0, "", "", 'V') << ", no satellites"
                              << "connected, no fix (no satellites)";
}

void TestGpsClient::nmeaSourceWithoutUsableSentencesSaysWhatIsMissing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, missing);
    QFETCH(QString, status);
    FeedServer server;
    gps::Client client;
    qint64 now = 0;
    client.SetClock([&now] { return now; });
    client.SetSource(NmeaTcp(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client.State() == gps::LinkState::Connected, kWaitMs);
    const QString where = "NMEA at tcp://127.0.0.1:" + QString::number(server.Port());
    QString why;
    // Connected, but not a byte has come yet: this has a message of its own, different from a
    // source that does not answer.
    QVERIFY(!client.UsableFix(&why));
    QCOMPARE(why, "No GPS fix: " + where + " sends nothing");
    now += 12000;  // connected for longer than the span the message names
    server.Send(bytes);
    // The text changes as soon as bytes have arrived, so this waits for them without assuming
    // which message follows.
    QTRY_VERIFY_WITH_TIMEOUT(!client.UsableFix(&why) && !why.endsWith(" sends nothing"), kWaitMs);
    QTest::qWait(200);  // whatever the bytes bring has come
    QVERIFY(!client.UsableFix(&why));
    QCOMPARE(why, "No GPS fix: " + where + missing);
    QCOMPARE(client.StatusText(), where + ": " + status);
}

void TestGpsClient::nmeaMegabyteWithoutLineEndThenASentence()
{
    FeedServer server;
    gps::Client client;
    client.SetSource(NmeaTcp(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client.State() == gps::LinkState::Connected, kWaitMs);
    // Arrives in many reads but is one line, so it must be counted as overlong once and not once
    // for each piece.
    server.Send(QByteArray(1024 * 1024, 'A'));
    // The CR LF ends the long line. The sentence right behind it must be read as usual, which
    // shows that the client finds its place again.
    server.Send("\r\n" + Rmc(0));
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix().has_value(), kWaitMs);
    QCOMPARE(client.Counts().overlong, 1u);
    QVERIFY(std::fabs(client.LastFix()->lat - kLat) < 1e-9);
}

void TestGpsClient::nmeaFloodLeavesTheEventLoopRunning()
{
    FeedServer server;
    gps::Client client;
    int fixes = 0;
    connect(&client, &gps::Client::FixUpdated, this, [&] { ++fixes; });
    client.SetSource(NmeaTcp(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client.State() == gps::LinkState::Connected, kWaitMs);

    // 1,000 sentences a second for a second, each a new fix a little further east.
    int sent = 0;
    QTimer feed;
    // Ten sentences every 10 ms. The receiver's time moves 0.01 s per sentence, from 12:00:00.00
    // to 12:00:09.99, and the longitude 0.0001 minutes, about 0.1 m here. That is some 10 m/s, too
    // slow to pass for a jump. After 1,000 sentences the batch stays empty.
    connect(&feed, &QTimer::timeout, this, [&] {
        QByteArray batch;
        for (int i = 0; i < 10 && sent < 1000; ++i, ++sent) {
            batch += Nmea(QStringLiteral("GPRMC,%1.%2,A,5540.1234,N,01234.%3,E,5.0,90.0,220626,,,A")
                              .arg(120000 + sent / 100)
                              .arg(sent % 100, 2, 10, QLatin1Char('0'))
                              .arg(5000 + sent)
                              .toLatin1());
        }
        server.Send(batch);
    });
    // Meanwhile the event loop keeps turning: a 20 ms timer keeps firing.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(20);
    feed.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(sent == 1000, kWaitMs);
    // The last longitude is 34.5999 minutes, so only the final nine sentences can satisfy this:
    // the client has to get through the whole flood.
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix() && client.LastFix()->lon > 12 + 34.5990 / 60, kWaitMs);
    // 20 ms over a second would give about 50 ticks. Ten leaves room for a loaded machine, yet
    // fails if the client holds the loop.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    // A low bound, so the client is free to report several sentences as one update.
    QVERIFY(fixes > 10);
    // However many updates there were, no sentence may have been counted as refused.
    QCOMPARE(client.Counts().Ignored(), 0u);
}

void TestGpsClient::nmeaFromASerialDevice()
{
    // A pseudo terminal stands in for the receiver's serial port.
    int master = -1, slave = -1;
    char name[128] = {};
    // Fills in both descriptors and the path of the slave side, which the client opens like a
    // serial port. What is written to the master arrives there as received data.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        QSKIP("no pseudo terminal for a serial device");
    gps::Client client;
    gps::SourceChoice choice;
    choice.kind = gps::SourceKind::NmeaSerial;
    choice.device = QString::fromLocal8Bit(name);
    choice.baud = 4800;
    client.SetSource(choice);
    QTRY_COMPARE_WITH_TIMEOUT(client.State(), gps::LinkState::Connected, kWaitMs);
    // The middle sentence stops after 20 characters, inside the latitude, so the client has to
    // pick up again at the next line.
    const QByteArray sentences = Rmc(0) + Rmc(1).left(20) + "\r\n" + Rmc(2);
    QCOMPARE(::write(master, sentences.constData(), static_cast<size_t>(sentences.size())), sentences.size());
    QTRY_VERIFY_WITH_TIMEOUT(client.LastFix().has_value(), kWaitMs);
    QVERIFY(std::fabs(client.LastFix()->lat - kLat) < 1e-9);
    QVERIFY(client.Counts().cut >= 1);
    // Only RMC was sent, which has no altitude, so the fix is 2D.
    QVERIFY(client.StatusText().startsWith("NMEA on " + choice.device + " at 4800 baud: 2D fix"));
    choice.kind = gps::SourceKind::None;
    // Takes the source away while the terminal still exists, so the client does not see its device
    // vanish when both ends are closed.
    client.SetSource(choice);
    ::close(slave);
    ::close(master);
}

QTEST_GUILESS_MAIN(TestGpsClient)
#include "tst_gpsclient.moc"
