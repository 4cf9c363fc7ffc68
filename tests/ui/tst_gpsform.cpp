// The GPS dialog for every reader: each input named for a screen reader,
// and every line of the state and the counters whole at any state text.
#include "gps/client.h"
#include "gps/gpstest.h"
#include "platform/modules.h"
#include "ui/gpsform.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 20000;

gps::SourceChoice Serial(const QString& device)
{
    gps::SourceChoice choice;
    choice.kind = gps::SourceKind::NmeaSerial;
    choice.device = device;
    choice.baud = 4800;
    return choice;
}

// Every shown label of the dialog has at least the height its text needs
// at its width and lies wholly inside the dialog; empty when so.
QString CutLabels(const ui::TGpsForm& dialog)
{
    QStringList cut;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isHidden())
            continue;
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (label->height() < needed || !dialog.rect().contains(label->geometry()))
            cut << label->text().section('\n', 0, 0) + QString(": %1 px for %2").arg(label->height()).arg(needed);
    }
    return cut.join("; ");
}

}  // namespace

class TestGpsForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void inputsAreNamedByTheirLabels();
    void noLineIsCutAtAnyStateText_data();
    void noLineIsCutAtAnyStateText();
    void receiverClockStepIsShown();
    void choicesGoBothWays_data();
    void choicesGoBothWays();
    void tokenIsStoredReadableByTheUserAlone();
    void serverAskingForALoginIsSaidInTheState();

private:
    QTemporaryDir config_;
};

void TestGpsForm::initTestCase()
{
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
    // The settings go to a folder of the test, not the user's.
    QCoreApplication::setOrganizationName("gps-kelvane");
    QCoreApplication::setApplicationName("gps-kelvane");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
}

void TestGpsForm::inputsAreNamedByTheirLabels()
{
    gps::Client client;
    ui::TGpsForm dialog(&client);
    // A chosen device and baud rate: the lists have a current text, which
    // is their value and not their name.
    dialog.SetSource(Serial("/dev/ttyUSB7"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const std::pair<QWidget*, QString> inputs[] = {
        {dialog.GpsdHost, "gpsd host"},
        {dialog.GpsdPort, "gpsd port"},
        {dialog.TcpHost, "NMEA 0183 over TCP host"},
        {dialog.TcpPort, "NMEA 0183 over TCP port"},
        {dialog.SerialDevice, "NMEA 0183 serial device"},
        {dialog.SerialBaud, "NMEA 0183 serial baud rate"},
        {dialog.SignalKHost, "Signal K host"},
        {dialog.SignalKPort, "Signal K port"},
        {dialog.SignalKToken, "Signal K access token"},
        {dialog.NmeaOutPort, "NMEA 0183 out TCP port"},
        {dialog.NmeaOutDevice, "NMEA 0183 out serial device"},
        {dialog.NmeaOutBaud, "NMEA 0183 out baud rate"},
    };
    for (const auto& [widget, name] : inputs) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(accessible, qPrintable(name));
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.SerialDevice)->text(QAccessible::Value),
             QString("/dev/ttyUSB7"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.SerialBaud)->text(QAccessible::Value), QString("4800"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.SerialBaud)->role(), QAccessible::ComboBox);
}

void TestGpsForm::noLineIsCutAtAnyStateText_data()
{
    QTest::addColumn<QString>("device");  // of a serial source that cannot be opened; empty: no source
    QTest::addColumn<QString>("state");   // what the state line shows, in part
    QTest::newRow("no source: one short line") << QString() << "No GPS source";
    QTest::newRow("device that cannot be opened: two lines") << "/nonexistent/ttyUSB0"
                                                             << "trying again";
    QTest::newRow("long device path: several lines") << "/nonexistent/" + QString("serial-").repeated(20) + "port"
                                                     << "trying again";
}

// Each label gets at least the height its text needs at its width, and
// lies wholly inside the dialog, at the dialog's first opening.
void TestGpsForm::noLineIsCutAtAnyStateText()
{
    QFETCH(QString, device);
    QFETCH(QString, state);
    gps::Client client;
    gps::SourceChoice source;
    source.kind = gps::SourceKind::None;
    if (!device.isEmpty())
        source = Serial(device);
    client.SetSource(source);
    QTRY_VERIFY_WITH_TIMEOUT(client.StatusText().contains(state), kWaitMs);
    ui::TGpsForm dialog(&client);
    dialog.SetSource(source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    QVERIFY2(dialog.StateLabel->text().contains(state), qPrintable(dialog.StateLabel->text()));
    QVERIFY(dialog.CountersLabel->isVisible());
    QCOMPARE(CutLabels(dialog), QString());
}

// After a step of the receiver's clock the dialog says so, in a line of its
// own that is not cut either.
void TestGpsForm::receiverClockStepIsShown()
{
    testing::FeedServer server;
    gps::Client client;
    qint64 now = 0;
    client.SetClock([&now] { return now; });
    gps::SourceChoice source;
    source.kind = gps::SourceKind::NmeaTcp;
    source.host = "127.0.0.1";
    source.port = server.Port();
    client.SetSource(source);
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client.State() == gps::LinkState::Connected, kWaitMs);
    ui::TGpsForm dialog(&client);
    dialog.SetSource(source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.ClockLabel->isHidden());

    // A GGA a second, the receiver's clock set back an hour after the first.
    quint64 taken = 0, seen = 0;
    connect(&client, &gps::Client::FixUpdated, this, [&] { ++taken; });
    for (const char* time : {"120000.00", "110001.00", "110002.00", "110003.00"}) {
        server.Send(
            testing::Nmea(QString("GPGGA,%1,5540.1234,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,").arg(time).toLatin1()));
        ++seen;
        QTRY_COMPARE_WITH_TIMEOUT(taken + client.Counts().clockHeld, seen, kWaitMs);
        now += 1000;
    }
    QCOMPARE(taken, 2u);
    dialog.Refresh();
    QCOMPARE(dialog.ClockLabel->text(),
             QString("stepped back 1 h 00 min 00 s; its fixes are taken again since 3 agreed"));
    QVERIFY(dialog.ClockLabel->isVisible());
    QVERIFY2(dialog.CountersLabel->text().contains("\n2 fixes held after a step of the receiver's clock\n"),
             qPrintable(dialog.CountersLabel->text()));
    QCOMPARE(CutLabels(dialog), QString());
}

void TestGpsForm::choicesGoBothWays_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("token");
    QTest::newRow("gpsd") << "gpsd://boat:2948"
                          << "";
    QTest::newRow("NMEA over TCP") << "tcp://10.0.0.1:10110"
                                   << "";
    QTest::newRow("serial device") << "/dev/ttyUSB3"
                                   << "";
    QTest::newRow("Signal K without a token") << "signalk://boat.local:3000"
                                              << "";
    QTest::newRow("Signal K with a token") << "signalk://10.10.10.1:3443"
                                           << "eyJhbGciOiJIUzI1NiJ9.e30.x";
}

// What SetSource and SetOutputs show, ChosenSource and ChosenOutputs give
// back.
void TestGpsForm::choicesGoBothWays()
{
    QFETCH(QString, source);
    QFETCH(QString, token);
    gps::SourceChoice choice = *gps::ParseSourceArgument(source, 9600);
    choice.token = token;
    gps::OutputChoice outputs;
    outputs.signalKMarks = true;
    outputs.signalKHost = "chart.local";
    outputs.signalKPort = 3001;
    outputs.nmeaOut = true;
    outputs.nmeaPort = 2000;
    outputs.nmeaDevice = "/dev/ttyS4";
    outputs.nmeaBaud = 38400;
    gps::Client client;
    ui::TGpsForm dialog(&client);
    dialog.SetSource(choice);
    dialog.SetOutputs(outputs);
    QCOMPARE(dialog.ChosenSource(), choice);
    // With Signal K the source, its server is the one of the marks.
    if (choice.kind == gps::SourceKind::SignalK) {
        outputs.signalKHost = choice.host;
        outputs.signalKPort = choice.port;
        outputs.signalKToken = choice.token;
    }
    QCOMPARE(dialog.ChosenOutputs(), outputs);
    QCOMPARE(dialog.SignalKToken->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.SendMarks->text().remove('&'), QString("Send marks to the Signal K server"));
}

void TestGpsForm::tokenIsStoredReadableByTheUserAlone()
{
    gps::Client client;
    ui::TGpsForm dialog(&client);
    dialog.SetSource(*gps::ParseSourceArgument("signalk://boat:3000"));
    QTest::keyClicks(dialog.SignalKToken, "secret-token");
    QSettings settings;
    // A file left readable by others before is made private too.
    QVERIFY(QDir().mkpath(QFileInfo(settings.fileName()).absolutePath()));
    QFile old(settings.fileName());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther));
    gps::SaveSource(settings, dialog.ChosenSource());
    gps::SaveOutputs(settings, dialog.ChosenOutputs());
    QCOMPARE(QFileInfo(settings.fileName()).absolutePath(), config_.filePath("gps-kelvane"));
    QCOMPARE(QFile::permissions(settings.fileName()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QSettings again;
    QCOMPARE(gps::LoadSource(again).token, QString("secret-token"));

    // A first write creates the file private.
    QVERIFY(QFile::remove(settings.fileName()));
    QSettings fresh;
    gps::SaveSource(fresh, dialog.ChosenSource());
    QCOMPARE(QFile::permissions(fresh.fileName()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QSettings().clear();
}

// A server that answers its discovery with 401: the state says to give a
// token, and the client keeps trying.
void TestGpsForm::serverAskingForALoginIsSaidInTheState()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        }
    });
    gps::Client client;
    const gps::SourceChoice source =
        *gps::ParseSourceArgument(QString("signalk://127.0.0.1:%1").arg(server.serverPort()));
    client.SetSource(source);
    ui::TGpsForm dialog(&client);
    dialog.SetSource(source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.StateLabel->text().contains("asks for a login: give a device access token"),
                             kWaitMs);
    QVERIFY2(dialog.StateLabel->text().startsWith("Signal K at 127.0.0.1:"), qPrintable(dialog.StateLabel->text()));
    QCOMPARE(CutLabels(dialog), QString());
}

QTEST_MAIN(TestGpsForm)
#include "tst_gpsform.moc"
