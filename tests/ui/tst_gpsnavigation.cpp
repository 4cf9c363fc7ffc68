// The GPS in the main window: the Navigation menu, "Reference position from
// GPS" against a real gpsd (gpsfake) and an NMEA server of the test, the
// information box without a usable fix, the GPS dialog and the steering
// window.
#include "geo/position.h"
#include "geodesy/bearingtext.h"
#include "gps/client.h"
#include "gps/gpstest.h"
#include "gps/linkmaker.h"
#include "platform/modules.h"
#include "ui/bearingsform.h"
#include "ui/gpsform.h"
#include "ui/gpsnavigation.h"
#include "ui/optionsform.h"
#include "ui/steerform.h"
#include "uifixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>

using namespace testing;

namespace {

// An upper limit in milliseconds, not a pause: the waits end as soon as their condition holds, so
// the full time is spent only when a test fails.
constexpr int kWaitMs = 20000;

void Leave(ui::TMainForm* m, QWidget* field)
{
    LeaveTo(field, m->Grid);
}

// The search goes through all children of the window and gives null if there is none. The object
// found is destroyed with the window, so the pointer must not outlive the fixture.
ui::GpsNavigation* Navigation(ui::TMainForm* m)
{
    return m->findChild<ui::GpsNavigation*>();
}

gps::SourceChoice Source(gps::SourceKind kind, quint16 port)
{
    gps::SourceChoice choice;
    choice.kind = kind;
    choice.host = kind == gps::SourceKind::Gpsd ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    choice.port = port;
    return choice;
}

// An RMC sentence `second` seconds after 12:00 at a position in signed
// degrees (minutes to 1e-6).
QByteArray RmcAt(int second, double lat, double lon, double knots = 0, double track = 0)
{
    // Writes a coordinate as whole degrees padded to `width`, then minutes padded to nine
    // characters: 55.5 with width 2 gives 5530.000000, and 12.5 with width 3 gives 01230.000000.
    // The sign is dropped here and must be given by the hemisphere letter.
    auto part = [](double v, int width) {
        const double a = std::fabs(v);
        const int d = static_cast<int>(a);
        return QString("%1%2").arg(d, width, 10, QLatin1Char('0')).arg((a - d) * 60, 9, 'f', 6, QLatin1Char('0'));
    };
    // The hour is fixed at 12, so `second` has to stay below 3600; 61 gives the time 120101.00.
    // The status A marks the position as valid.
    return Nmea(QString("GPRMC,12%1%2.00,A,%3,%4,%5,%6,%7,%8,220626,,,A")
                    .arg(second / 60, 2, 10, QLatin1Char('0'))
                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                    .arg(part(lat, 2), lat < 0 ? "S" : "N", part(lon, 3), lon < 0 ? "W" : "E")
                    .arg(knots, 0, 'f', 1)
                    .arg(track, 0, 'f', 1)
                    .toLatin1());
}

}  // namespace

// Each test starts a program of its own, but the stored settings are common to all of them. A
// source left there would be connected by the next program whose window is painted, so the tests
// that store one clear the settings at their end.
class TestGpsNavigation : public QObject {
    Q_OBJECT

private:
    // A shown program with the small course chosen, wind, reference buoy
    // and length filled in; the position fields are left to the test.
    void StartReady(ProgramFixture& f)
    {
        // The course, wind, reference buoy and length are all in place after this, so a test needs
        // only a latitude and a longitude before it can calculate.
        f.StartShown({{"test.crs", SmallCourseLines()}});
        ui::TMainForm* m = f.form;
        Choose(m->CourseEdit, 0);
        Type(m->WindEdit, "45");
        Choose(m->ReferenceEdit, 0);
        Type(m->LengthEdit, "1852");
        Leave(m, m->LengthEdit);
        // Tests compare the whole list of messages, so it has to start out empty.
        f.messages.Clear();
    }

private slots:
    void initTestCase();
    void navigationMenuSitsBetweenOptionsAndHelp();
    void referenceFromGpsdIsWhatTypingGives_data();
    void referenceFromGpsdIsWhatTypingGives();
    void withoutUsableFixAnInformationBoxSaysWhy();
    void shownResultNamesTheGpsSourceUntilAPositionIsTyped();
    void gpsDialogStoresTheChosenSource();
    void storedSourceConnectsOnceTheWindowHasPainted();
    void steeringWindowFollowsTheFix();
};

void TestGpsNavigation::initTestCase()
{
    // The settings go to a test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // A test that fails returns before its own clearing at the end, so whatever an earlier run
    // left behind is removed before the first test.
    QSettings().clear();
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
}

void TestGpsNavigation::navigationMenuSitsBetweenOptionsAndHelp()
{
    ProgramFixture f;
    f.Install({{"test.crs", SmallCourseLines()}});
    f.Start();
    QStringList titles;
    QMenu* navigation = nullptr;
    for (QAction* action : f.form->menuBar()->actions()) {
        titles << action->text();
        if (action->text() == "&Navigation")
            navigation = action->menu();
    }
    // indexOf gives -1 for a title that is missing, so the menu is first proved to exist. The two
    // comparisons after it then ask for direct neighbours, not just for the right order.
    QVERIFY(navigation);
    QCOMPARE(titles.indexOf("&Navigation"), titles.indexOf("&Options") + 1);
    QCOMPARE(titles.indexOf("&Help"), titles.indexOf("&Navigation") + 1);
    ui::GpsNavigation* nav = Navigation(f.form);
    QVERIFY(nav);
    for (QAction* item : {nav->GpsSettings, nav->ReferenceFromGps, nav->SteerToBuoys})
        QVERIFY(navigation->actions().contains(item));
    QCOMPARE(nav->GpsSettings->text(), QString("&GPS..."));
    QCOMPARE(nav->ReferenceFromGps->text(), QString("&Reference position from GPS"));
    QCOMPARE(nav->ReferenceFromGps->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(nav->SteerToBuoys->text(), QString("&Steer to buoys..."));
    // The state is each item's status tip.
    const quint16 port = FreePort();
    // No server is started on this port. Only the beginning of the tip is compared, since the rest
    // depends on how far the attempt to connect has got.
    nav->Client()->SetSource(Source(gps::SourceKind::Gpsd, port));
    QTRY_VERIFY_WITH_TIMEOUT(nav->ReferenceFromGps->statusTip().startsWith(QString("gpsd at localhost:%1: ").arg(port)),
                             kWaitMs);
    QCOMPARE(nav->SteerToBuoys->statusTip(), nav->ReferenceFromGps->statusTip());
}

// Both rows are the one position played from fix.nmea, in format 0 and format 1. The same text is
// typed in the first run and expected in the fields after Ctrl+G in the second.
void TestGpsNavigation::referenceFromGpsdIsWhatTypingGives_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::newRow("DD.MM,MMM") << 0 << "55.40,123 N"
                               << "12.34,568 E";
    QTest::newRow("DD.MM.SS,S") << 1 << "55.40.07,4 N"
                                << "12.34.34,0 E";
}

// Runs the program twice, first with the position typed and then with it taken from gpsd, and
// demands the same reference position and the same grid from both.
void TestGpsNavigation::referenceFromGpsdIsWhatTypingGives()
{
    QFETCH(int, format);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    const quint16 port = FreePort();
    GpsFake fake;
    // Start gives an empty string on success and otherwise the reason, so a machine where gpsd
    // cannot run skips the test instead of failing it.
    if (const QString why = fake.Start(QFINDTESTDATA("../gps/data/fix.nmea"), port); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("gpsd cannot be started: ") + why));

    // Typed by hand, then calculated.
    calc::GridModel typed;
    geo::Real48 typedLat, typedLon;
    {
        // The block ends the first program before the second is made. Its grid and reference
        // position are therefore copied to variables outside the block.
        ProgramFixture f;
        StartReady(f);
        // The format has to be set before anything is typed, because the field's text is read in
        // it.
        state::State().PositionFormat = format;
        Type(f.form->LattitudeEdit, latitude);
        Leave(f.form, f.form->LattitudeEdit);
        Type(f.form->LongtitudeEdit, longitude);
        Leave(f.form, f.form->LongtitudeEdit);
        f.form->Calculate->click();
        QCOMPARE(f.messages.Texts(), QStringList());
        typed = f.form->GridContents();
        typedLat = state::State().RefLatitude;
        typedLon = state::State().RefLongitude;
    }

    // From gpsd with Ctrl+G, over a result that was shown before.
    ProgramFixture f;
    StartReady(f);
    state::State().PositionFormat = format;
    ui::TMainForm* m = f.form;
    ui::GpsNavigation* nav = Navigation(m);
    nav->Client()->SetSource(Source(gps::SourceKind::Gpsd, port));
    // Ctrl+G without a usable fix would only bring up the information box, so the first fix is
    // awaited here.
    QTRY_VERIFY_WITH_TIMEOUT(nav->Client()->UsableFix(nullptr).has_value(), kWaitMs);
    // A position far from the fix, so that fields or a result left unchanged by Ctrl+G cannot pass
    // for the right ones.
    Type(m->LattitudeEdit, format == 0 ? "10.00,000 N" : "10.00.00,0 N");
    Leave(m, m->LattitudeEdit);
    Type(m->LongtitudeEdit, format == 0 ? "10.00,000 E" : "10.00.00,0 E");
    Leave(m, m->LongtitudeEdit);
    m->Calculate->click();
    QCOMPARE(m->GridRowCount(), typed.RowCount());
    // Created after the calculation, so it counts only the changes that Ctrl+G causes.
    QSignalSpy changed(m, &ui::TMainForm::ShownResultChanged);

    QTest::keyClick(m, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(f.messages.Texts(), QStringList());
    QCOMPARE(m->LattitudeEdit->text(), latitude);
    QCOMPARE(m->LongtitudeEdit->text(), longitude);
    QVERIFY(ui::HasNormalColour(m->LattitudeEdit) && ui::HasNormalColour(m->LongtitudeEdit));
    QVERIFY(changed.count() >= 1);  // the change checks cleared the old result
    QVERIFY(!m->Shown().IsShown());
    QCOMPARE(m->GridCell(0, 1), QString());
    // Compared byte for byte, with no tolerance: the position from GPS must give exactly the
    // number that typing its text gives, or the two grids could differ in their last digits.
    QCOMPARE(state::State().RefLatitude.ToBytes(), typedLat.ToBytes());
    QCOMPARE(state::State().RefLongitude.ToBytes(), typedLon.ToBytes());

    m->Calculate->click();
    QCOMPARE(f.messages.Texts(), QStringList());
    const calc::GridModel grid = m->GridContents();
    QCOMPARE(grid.RowCount(), typed.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.Cell(c, r), typed.Cell(c, r));
}

void TestGpsNavigation::withoutUsableFixAnInformationBoxSaysWhy()
{
    ProgramFixture f;
    StartReady(f);
    ui::TMainForm* m = f.form;
    ui::GpsNavigation* nav = Navigation(m);
    gps::Client* client = nav->Client();
    // Only the latitude is filled in. Each refusal must then leave one field with its text and the
    // other one empty.
    Type(m->LattitudeEdit, "50.00,000 N");
    Leave(m, m->LattitudeEdit);
    const geo::Real48 before = state::State().RefLatitude;
    // Triggers the menu item and expects a single information box with the fields and the
    // reference latitude untouched. A failed check returns from this lambda only; the test goes
    // on, but Qt Test still counts it as failed.
    auto expectBox = [&](const QString& text) {
        f.messages.Clear();
        nav->ReferenceFromGps->trigger();
        QCOMPARE(f.messages.messages, QList<Message>({{"info", text}}));
        QCOMPARE(m->LattitudeEdit->text(), QString("50.00,000 N"));
        QCOMPARE(m->LongtitudeEdit->text(), QString());
        QCOMPARE(state::State().RefLatitude.ToBytes(), before.ToBytes());
    };

    const quint16 nobody = FreePort();
    client->SetSource(Source(gps::SourceKind::Gpsd, nobody));
    expectBox(QString("No GPS fix: gpsd at localhost:%1 does not answer").arg(nobody));

    FeedServer server;
    client->SetSource(Source(gps::SourceKind::NmeaTcp, server.Port()));
    // Both ends have to know of the connection before the first sentence is sent: the server has
    // accepted it and the client reports itself connected.
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && client->State() == gps::LinkState::Connected, kWaitMs);
    const QString where = QString("NMEA at tcp://127.0.0.1:%1").arg(server.Port());
    // Status V is a sentence without a valid position. The noFix counter shows that the client has
    // read it, so the box that follows cannot still describe the state before it.
    server.Send(Nmea("GPRMC,120000.00,V,,,,,,,220626,,,N"));
    QTRY_VERIFY_WITH_TIMEOUT(client->Counts().noFix >= 1, kWaitMs);
    expectBox("No GPS fix: " + where + ", no satellites");

    qint64 now = 1000000;
    client->SetClock([&now] { return now; });
    server.Send(RmcAt(1, 55.5, 12.5));
    QTRY_VERIFY_WITH_TIMEOUT(client->LastFix().has_value(), kWaitMs);
    // The fix was taken at 1000000 and the clock now reads 1012400, an age of 12400 ms, which the
    // box gives in whole seconds as 12.
    now += 12400;
    expectBox("No GPS fix: " + where + ", last fix 12 s old");
    now -= 7400;  // 5 s old: still used
    f.messages.Clear();
    nav->ReferenceFromGps->trigger();
    QCOMPARE(f.messages.Texts(), QStringList());
    // 55.5 degrees is 55 degrees 30 minutes, written 55.30,000 in format 0. The typed 50 degrees
    // is replaced and the empty longitude is filled.
    QCOMPARE(m->LattitudeEdit->text(), QString("55.30,000 N"));
    QCOMPARE(m->LongtitudeEdit->text(), QString("12.30,000 E"));
}

void TestGpsNavigation::shownResultNamesTheGpsSourceUntilAPositionIsTyped()
{
    ProgramFixture f;
    StartReady(f);
    ui::TMainForm* m = f.form;
    ui::GpsNavigation* nav = Navigation(m);
    qint64 now = 1000000;
    // The clock stands still throughout this test, so the single fix never grows too old, however
    // slowly the steps run.
    nav->Client()->SetClock([&now] { return now; });
    FeedServer server;
    nav->Client()->SetSource(Source(gps::SourceKind::NmeaTcp, server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && nav->Client()->State() == gps::LinkState::Connected, kWaitMs);
    server.Send(RmcAt(1, 55.5, 12.5));
    QTRY_VERIFY_WITH_TIMEOUT(nav->Client()->LastFix().has_value(), kWaitMs);
    const QString gps = QString("NMEA at tcp://127.0.0.1:%1").arg(server.Port());

    // Each step, then Calculate (or Undo), and the source the result names.
    auto calculate = [&] {
        m->Calculate->click();
        QCOMPARE(f.messages.Texts(), QStringList());
        QVERIFY(m->Shown().IsShown());
    };
    QTest::keyClick(m, Qt::Key_G, Qt::ControlModifier);
    calculate();
    QCOMPARE(m->Shown().referenceFromGps, gps);

    Type(m->WindEdit, "90");  // not a position: the source stays
    calculate();
    QCOMPARE(m->Shown().referenceFromGps, gps);

    // The options write the same positions in the other format.
    ui::TOptionsForm* options = m->OptionsForm();
    // The clicks are queued before the dialog is opened because they have to run in its event
    // loop: the trigger returns only once the dialog is closed, and the line after it already
    // expects the new format.
    QTimer::singleShot(0, options, [options] {
        QTest::mouseClick(options->Position->Item(1), Qt::LeftButton);
        QTest::mouseClick(options->Ok, Qt::LeftButton);
    });
    m->Showoptions->trigger();
    QCOMPARE(m->LattitudeEdit->text(), QString("55.30.00,0 N"));
    calculate();
    QCOMPARE(m->Shown().positionFormat, 1);
    QCOMPARE(m->Shown().referenceFromGps, gps);

    // A typed position ends it; Undo brings back the result and its source.
    Type(m->LattitudeEdit, "55.30.00,0 N");
    // The text typed is the one the field already held. The result must go all the same, for it is
    // the typing that counts and not a new value.
    QVERIFY(!m->Shown().IsShown());
    m->Undo->click();
    QCOMPARE(m->Shown().origin, calc::ShownResult::Origin::Undo);
    QCOMPARE(m->Shown().referenceFromGps, gps);
    calculate();
    QCOMPARE(m->Shown().referenceFromGps, gps);

    // One typed coordinate is enough to end the GPS source. After this calculation neither the new
    // result nor the one that Undo shows may name the receiver.
    Type(m->LongtitudeEdit, "12.30.00,0 E");
    calculate();
    QCOMPARE(m->Shown().referenceFromGps, QString());
    m->Undo->click();
    QCOMPARE(m->Shown().referenceFromGps, QString());
}

void TestGpsNavigation::gpsDialogStoresTheChosenSource()
{
    ProgramFixture f;
    f.Install({{"test.crs", SmallCourseLines()}});
    f.Start(true);
    ui::GpsNavigation* nav = Navigation(f.form);
    FeedServer server;
    // Queued for the same reason as the clicks in the options dialog: the trigger below does not
    // return until Ok has closed the dialog.
    QTimer::singleShot(0, this, [&] {
        ui::TGpsForm* dialog = nav->GpsForm();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!dialog->StateLabel->text().isEmpty());
        QVERIFY(dialog->CountersLabel->text().contains("bad checksums"));
        dialog->NmeaTcp->click();
        dialog->TcpHost->setText("127.0.0.1");
        dialog->TcpPort->setValue(server.Port());
        dialog->Ok->click();
    });
    nav->GpsSettings->trigger();
    // Ok has to reach both places, the running client and the stored settings. The settings are
    // read through a new QSettings object.
    QCOMPARE(nav->Client()->Source(), Source(gps::SourceKind::NmeaTcp, server.Port()));
    QSettings settings;
    QCOMPARE(gps::LoadSource(settings), Source(gps::SourceKind::NmeaTcp, server.Port()));
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, 1, kWaitMs);

    // Cancel keeps the source.
    QTimer::singleShot(0, this, [&] {
        ui::TGpsForm* dialog = nav->GpsForm();
        QTRY_VERIFY(dialog->isVisible());
        // The dialog opens with the source now in use. Another choice is then made before Cancel,
        // so that there is something to discard.
        QVERIFY(dialog->NmeaTcp->isChecked());
        dialog->NoGps->click();
        dialog->Cancel->click();
    });
    nav->GpsSettings->trigger();
    QCOMPARE(nav->Client()->Source().kind, gps::SourceKind::NmeaTcp);
    QSettings().clear();
}

void TestGpsNavigation::storedSourceConnectsOnceTheWindowHasPainted()
{
    FeedServer server;
    {
        // The source must be stored before the program starts. The block destroys the QSettings
        // object, which writes its changes out.
        QSettings settings;
        gps::SaveSource(settings, Source(gps::SourceKind::NmeaTcp, server.Port()));
    }
    ProgramFixture f;
    f.Install({{"test.crs", SmallCourseLines()}});
    f.Start();
    // Not before the window is on the screen...
    auto* client = Navigation(f.form)->findChild<gps::Client*>();
    // The client was looked up as a child and not through Client(), so that nothing in this test
    // asks the navigation for it.
    QVERIFY(client);
    // That something does not happen cannot be waited for, so this is a fixed time with events
    // running in which a connection made too early would show itself.
    QTest::qWait(100);
    QCOMPARE(client->State(), gps::LinkState::NoSource);
    QCOMPARE(server.connections, 0);
    // ...then without anything asked of it.
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form));
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, 1, kWaitMs);
    QCOMPARE(client->Source(), Source(gps::SourceKind::NmeaTcp, server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(Navigation(f.form)->GpsSettings->statusTip().startsWith(client->Source().Describe()),
                             kWaitMs);
    QSettings().clear();
}

void TestGpsNavigation::steeringWindowFollowsTheFix()
{
    ProgramFixture f;
    StartReady(f);
    ui::TMainForm* m = f.form;
    Type(m->LattitudeEdit, "55.40,000 N");
    Leave(m, m->LattitudeEdit);
    Type(m->LongtitudeEdit, "12.30,000 E");
    Leave(m, m->LongtitudeEdit);
    m->Calculate->click();
    QCOMPARE(f.messages.Texts(), QStringList());

    ui::GpsNavigation* nav = Navigation(m);
    qint64 now = 0;
    nav->Client()->SetClock([&now] { return now; });
    FeedServer server;
    nav->Client()->SetSource(Source(gps::SourceKind::NmeaTcp, server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 1 && nav->Client()->State() == gps::LinkState::Connected, kWaitMs);
    nav->SteerToBuoys->trigger();
    ui::TSteerForm* steer = nav->SteerForm();
    QVERIFY(steer->isVisible());
    // Row 0 of the main grid holds the headings, so row r of the steering window belongs to grid
    // row r + 1 in the checks below.
    QCOMPARE(steer->Buoys->rowCount(), m->GridRowCount() - 1);

    // 55.65 degrees is 55 degrees 39 minutes, one minute of latitude south of the reference
    // position at 55.40. The boat heads due north at 6 knots.
    const double lat = 55.65, lon = 12.51;
    server.Send(RmcAt(0, lat, lon, 6.0, 0.0));
    QTRY_VERIFY_WITH_TIMEOUT(!steer->Buoys->item(0, 1)->text().isEmpty(), kWaitMs);
    for (int r = 0; r < steer->Buoys->rowCount(); ++r) {
        QCOMPARE(steer->Buoys->item(r, 0)->text(), m->GridCell(0, r + 1));
        // The expected bearing and distance are worked out from the positions as the grid prints
        // them, and compared as text in the window's own rounding.
        const double blat = geo::ParsePosition(m->GridCell(1, r + 1), false, 0);
        const double blon = geo::ParsePosition(m->GridCell(2, r + 1), true, 0);
        const geodesy::Measurement leg = geodesy::Measure(lat, lon, blat, blon);
        QCOMPARE(steer->Buoys->item(r, 1)->text(), ui::BearingText(leg.trueBearingDeg));
        QCOMPARE(steer->Buoys->item(r, 3)->text(), ui::DistanceText(leg.distanceMetres, 0));
    }
    QVERIFY(steer->Buoys->isColumnHidden(2));  // no variation known
    QVERIFY(steer->Chosen->text().startsWith(m->GridCell(0, 1) + "\n"));
    QVERIFY2(steer->Chosen->text().contains(QChar::Nbsp + QString("kn towards it")), qPrintable(steer->Chosen->text()));
    QVERIFY(!steer->Chosen->property("arrived").toBool());

    // A variation in the bearings window adds the magnetic bearings.
    QAction* viewBearings = m->findChild<QAction*>("ViewBearings");
    QVERIFY(viewBearings);
    viewBearings->trigger();
    ui::TBearingsForm* bearings = ui::BearingsWindow(m);
    QVERIFY(bearings);
    bearings->VariationEdit->setText("3 W");
    bearings->VariationEditExit();
    // West counts as negative. With 3 W a true bearing of 10 degrees is 13 degrees magnetic.
    QCOMPARE(bearings->Variation(), std::optional<double>(-3));
    // The client's clock and the time in the sentence advance by the same second, so the new fix
    // does not look like a step of the receiver's clock.
    now += 1000;
    server.Send(RmcAt(1, lat, lon, 6.0, 0.0));
    QTRY_VERIFY_WITH_TIMEOUT(!steer->Buoys->isColumnHidden(2), kWaitMs);
    {
        const double blat = geo::ParsePosition(m->GridCell(1, 1), false, 0);
        const double blon = geo::ParsePosition(m->GridCell(2, 1), true, 0);
        const geodesy::Measurement leg = geodesy::Measure(lat, lon, blat, blon);
        QCOMPARE(steer->Buoys->item(0, 2)->text(), ui::BearingText(geodesy::MagneticBearing(leg.trueBearingDeg, -3)));
        QVERIFY(steer->Chosen->text().contains(ui::BearingText(geodesy::MagneticBearing(leg.trueBearingDeg, -3)) +
                                               QChar::Nbsp + "Mag."));
    }
    bearings->close();

    // Nautical miles, and a boat 3 m from the first buoy: green.
    state::State().DistanceUnit = 1;
    const double blat = geo::ParsePosition(m->GridCell(1, 1), false, 0);
    const double blon = geo::ParsePosition(m->GridCell(2, 1), true, 0);
    now += 60000;                                       // a minute later: far enough for the boat to get there
    // A degree of latitude is about 111200 m, so 3 m is some 0.000027 degrees or 0.0016 minutes,
    // which the six decimals of the sentence's minutes can still carry.
    server.Send(RmcAt(61, blat + 3 / 111200.0, blon));  // the receiver's clock a minute on too
    QTRY_VERIFY_WITH_TIMEOUT(steer->Chosen->property("arrived").toBool(), kWaitMs);
    // Needs no wait of its own: the unit was changed before the sentence was sent, and the arrival
    // shows that the window has taken in that fix.
    QVERIFY(steer->Buoys->item(0, 3)->text().endsWith(" NM"));

    // A change of an input clears the grid, and the window empties.
    Type(m->WindEdit, "46");
    // Checked without waiting, so the window has to empty during the typing itself and not at the
    // next fix.
    QCOMPARE(steer->Buoys->rowCount(), 0);
    QCOMPARE(steer->Chosen->text(), QString("No result shown"));
    steer->close();
}

// Runs the private slots in the order of their declaration; a slot whose name ends in _data
// supplies the rows for the test of the same name.
QTEST_MAIN(TestGpsNavigation)
#include "tst_gpsnavigation.moc"
