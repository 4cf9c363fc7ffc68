// The window with the boat's chart systems: the Signal K server chosen in
// the GPS dialog gives the fix, "Send marks" puts the marks into its
// resources at Calculate and removes them when the grid clears (the real
// server, skipped when it is not installed), and NMEA 0183 out sends WPL and
// RTE sentences to a plotter's connection on loopback.
#include "gps/client.h"
#include "gps/markoutputs.h"
#include "platform/modules.h"
#include "signalk/marks.h"
#include "support/signalkserver.h"
#include "ui/gpsform.h"
#include "ui/gpsnavigation.h"
#include "uifixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace testing;

namespace {

constexpr int kWaitMs = 20000;

ui::GpsNavigation* Navigation(ui::TMainForm* m)
{
    return m->findChild<ui::GpsNavigation*>();
}

// A shown program with the small course, every field filled in.
void StartReady(ProgramFixture& f)
{
    f.StartShown({{"test.crs", SmallCourseLines()}});
    ui::TMainForm* m = f.form;
    Choose(m->CourseEdit, 0);
    Type(m->WindEdit, "45");
    Choose(m->ReferenceEdit, 0);
    Type(m->LengthEdit, "1852");
    Type(m->LattitudeEdit, "55.40,123 N");
    Type(m->LongtitudeEdit, "009.05,121 W");
    LeaveTo(m->LongtitudeEdit, m->Grid);
    f.messages.Clear();
}

// Opens the GPS dialog, lets `fill` set its controls and presses OK.
template <class Fill>
void RunGpsDialog(QObject* context, ui::GpsNavigation* nav, Fill fill)
{
    QTimer::singleShot(0, context, [nav, fill] {
        ui::TGpsForm* dialog = nav->GpsForm();
        QTRY_VERIFY(dialog->isVisible());
        fill(dialog);
        dialog->Ok->click();
    });
    nav->GpsSettings->trigger();
}

}  // namespace

class TestSignalKWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { QSettings().clear(); }
    void signalKServerIsTheSourceAndTakesTheMarks();
    void nmeaOutReachesAPlotterOnLoopback();

private:
    QTemporaryDir config_;
};

void TestSignalKWindow::initTestCase()
{
    // The settings go to a folder of the test, not the user's.
    QCoreApplication::setOrganizationName("gps-kelvane");
    QCoreApplication::setApplicationName("gps-kelvane");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
}

void TestSignalKWindow::signalKServerIsTheSourceAndTakesTheMarks()
{
    SignalKServer server(QStringLiteral(KELVANE_SIGNALK_DIR));
    if (!server.Start()) {
        if (!server.Missing().isEmpty())
            QSKIP(qPrintable(server.Missing()));
        QFAIL("the Signal K server did not start");
    }
    ProgramFixture f;
    StartReady(f);
    ui::GpsNavigation* nav = Navigation(f.form);
    RunGpsDialog(this, nav, [&](ui::TGpsForm* dialog) {
        dialog->SignalK->click();
        dialog->SignalKHost->setText("127.0.0.1");
        dialog->SignalKPort->setValue(server.Port());
        QVERIFY(!dialog->SendMarks->isChecked());
        dialog->SendMarks->click();
    });
    QCOMPARE(nav->Client()->Source().kind, gps::SourceKind::SignalK);
    QTRY_VERIFY_WITH_TIMEOUT(nav->Client()->LastFix().has_value(), kWaitMs);
    const QJsonObject rest = server.Position();
    QCOMPARE(nav->Client()->LastFix()->lat, rest.value("latitude").toDouble());
    QCOMPARE(nav->Client()->LastFix()->lon, rest.value("longitude").toDouble());

    // Calculate puts a waypoint per buoy and the route there.
    QVERIFY(nav->SignalKMarks());
    QSignalSpy changed(nav->SignalKMarks(), &gps::MarksOutput::Changed);
    f.form->Calculate->click();
    const calc::ShownResult shown = f.form->Shown();
    QVERIFY(shown.IsShown());
    const QUrl waypoints = server.Api("/signalk/v2/api/resources/waypoints");
    const QUrl routes = server.Api("/signalk/v2/api/resources/routes");
    QTRY_COMPARE_WITH_TIMEOUT(SignalKServer::Get(waypoints).object().size(), shown.BuoyCount(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(SignalKServer::Get(routes).object().size(), 1, kWaitMs);
    const QJsonObject placed = SignalKServer::Get(waypoints).object();
    for (int row = 1; row <= shown.BuoyCount(); ++row)
        QVERIFY2(placed.contains(signalk::StableId("waypoint", shown.inputs.course, shown.grid.Cell(0, row))),
                 qPrintable(shown.grid.Cell(0, row)));
    // The dialog says what was sent.
    QTRY_VERIFY_WITH_TIMEOUT(nav->SignalKMarks()->Status().startsWith("sent "), kWaitMs);
    nav->GpsForm()->Refresh();
    QVERIFY2(nav->GpsForm()->MarksLabel->text().contains(QString("sent %1 waypoints").arg(shown.BuoyCount())),
             qPrintable(nav->GpsForm()->MarksLabel->text()));

    // A field change clears the grid: the marks go from the server.
    Type(f.form->WindEdit, "90");
    QVERIFY(!f.form->Shown().IsShown());
    QTRY_VERIFY_WITH_TIMEOUT(SignalKServer::Get(waypoints).object().isEmpty(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(SignalKServer::Get(routes).object().isEmpty(), kWaitMs);

    // The choice is kept for the next start.
    QSettings settings;
    QVERIFY(gps::LoadOutputs(settings).signalKMarks);
    QCOMPARE(gps::LoadSource(settings).kind, gps::SourceKind::SignalK);
}

void TestSignalKWindow::nmeaOutReachesAPlotterOnLoopback()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    ProgramFixture f;
    StartReady(f);
    ui::GpsNavigation* nav = Navigation(f.form);
    RunGpsDialog(this, nav, [&](ui::TGpsForm* dialog) {
        dialog->NoGps->click();
        QVERIFY(!dialog->NmeaOut->isChecked());
        dialog->NmeaOut->click();
        dialog->NmeaOutPort->setValue(port);
    });
    QVERIFY(nav->NmeaMarks());
    QCOMPARE(nav->NmeaMarks()->Port(), port);

    QTcpSocket plotter;
    plotter.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(plotter.waitForConnected(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(nav->NmeaMarks()->Status().contains("1 clients"), kWaitMs);
    f.form->Calculate->click();
    const calc::ShownResult shown = f.form->Shown();
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += plotter.readAll()).contains("RTE,"), kWaitMs);
    QCOMPARE(heard.count("WPL,"), shown.BuoyCount());

    // The dialog's table says which buoy became which name.
    ui::TGpsForm* dialog = nav->GpsForm();
    dialog->Refresh();
    QCOMPARE(dialog->NmeaNames->rowCount(), shown.BuoyCount());
    for (int row = 0; row < shown.BuoyCount(); ++row) {
        QCOMPARE(dialog->NmeaNames->item(row, 0)->text(), shown.grid.Cell(0, row + 1));
        QVERIFY(heard.contains("," + dialog->NmeaNames->item(row, 1)->text().toLatin1() + "*"));
    }

    // Switched off, the port closes.
    RunGpsDialog(this, nav, [](ui::TGpsForm* dialog) { dialog->NmeaOut->click(); });
    QVERIFY(!nav->NmeaMarks());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!late.waitForConnected(kWaitMs));
    QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
}

QTEST_MAIN(TestSignalKWindow)
#include "tst_signalkwindow.moc"
