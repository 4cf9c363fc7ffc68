// Measuring: inverse and direct problems against GeodSolve, and the bearing
// and distance texts.
#include "geodesy/bearingtext.h"
#include "geodesy/measure.h"
#include "geodsolve.h"

#include "platform/convert.h"

#include <QTest>

#include <array>
#include <cmath>

using geodesy::Measurement;

// Compares Measure() and Destination() with GeodSolve, and the text functions with fixed strings.
// Qt Test calls a slot once for each row that its _data partner adds. The decimal separator is the
// one state the tests share, and it belongs to the process, not to this object.
class TestMeasure : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. textsUseTheDecimalSeparator leaves a comma
    // set, so without this the tests after it would compare against the wrong character.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }
    void agreesWithGeodSolve_data();
    void agreesWithGeodSolve();
    void coincidentPointsHaveNoBearing();
    void bearingTexts_data();
    void bearingTexts();
    void distanceTexts_data();
    void distanceTexts();
    void textsUseTheDecimalSeparator();
    void magneticBearing_data();
    void magneticBearing();
};

void TestMeasure::agreesWithGeodSolve_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lon1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lon2");
    // 1/60 degree is one minute of latitude, about one nautical mile.
    QTest::newRow("one mile north") << 55.5 << 9.0 << 55.5 + 1 / 60.0 << 9.0;
    QTest::newRow("short leg to the south-west") << 55.66 << 9.08 << 55.655 << 9.07;
    QTest::newRow("east across the 180th meridian") << -16.5 << 179.99 << -16.49 << 180.02;
    // -180.02 is the meridian of 179.98, so the leg runs 0.03 degrees west and not nearly all the
    // way round.
    QTest::newRow("west across the 180th meridian") << -16.5 << -179.99 << -16.49 << -180.02;
    // The points are 1.0 and 0.9 degrees from the pole on almost opposite meridians, so the
    // shortest line passes close to the pole.
    QTest::newRow("reference at 89 north, leg over the top") << 89.0 << 0.0 << 89.1 << 170.0;
    QTest::newRow("reference at 89 north, leg to the east") << 89.0 << 0.0 << 89.01 << 5.0;
    // 7 minutes of latitude and 9 of longitude; at 43 north that is about 7 NM by 6.6 NM.
    QTest::newRow("10 NM course") << 43.2 << 5.3 << 43.2 + 10 / 60.0 * 0.7 << 5.3 + 10 / 60.0 * 0.9;
    QTest::newRow("due west on the equator") << 0.0 << 0.01 << 0.0 << -0.01;
    // 0.7071 m each way makes 1 m. The divisors are the metres in a degree of latitude and of
    // longitude at this latitude.
    QTest::newRow("a metre north-east") << 55.67 << 9.08 << 55.67 + 0.7071 / 111300 << 9.08 + 0.7071 / 62800;
    QTest::newRow("from an unwrapped longitude") << -16.5 << 180.5 << -16.52 << 180.53;
    QTest::newRow("99 km at 89 north, over the top") << 89.0 << 40.0 << 89.3 << -130.0;
    // At a pole the bearing depends on the longitude given for it: south is along 30 E, and 100 E
    // lies 70 degrees to the east of that, so the bearing is 180 - 70 = 110.
    QTest::newRow("from the north pole") << 90.0 << 30.0 << 89.97 << 100.0;
    QTest::newRow("from the south pole") << -90.0 << -150.0 << -89.6 << 10.0;
    QTest::newRow("a quarter of the way round") << 10.0 << 5.0 << -5.0 << 95.0;
}

void TestMeasure::agreesWithGeodSolve()
{
    if (!geodsolve::Available())
        QSKIP(geodsolve::kMissing);
    QFETCH(double, lat1);
    QFETCH(double, lon1);
    QFETCH(double, lat2);
    QFETCH(double, lon2);

    const QList<geodsolve::Inverse> inverse = geodsolve::Inverses({{lat1, lon1, lat2, lon2}});
    QCOMPARE(inverse.size(), 1);
    const Measurement m = geodesy::Measure(lat1, lon1, lat2, lon2);
    QVERIFY(m.defined);
    // The limit is a micrometre, for the metre-long leg as well as for the quarter of the globe.
    QVERIFY2(std::fabs(m.distanceMetres - inverse[0].distance) < 1e-6,
             qPrintable(QStringLiteral("%1 m, GeodSolve %2 m")
                            .arg(m.distanceMetres, 0, 'f', 9)
                            .arg(inverse[0].distance, 0, 'f', 9)));
    // The range is half open: north has to come as 0, and a westward azimuth such as -90 as 270.
    QVERIFY2(m.trueBearingDeg >= 0 && m.trueBearingDeg < 360, qPrintable(QString::number(m.trueBearingDeg)));
    QVERIFY2(geodsolve::BearingGap(m.trueBearingDeg, inverse[0].bearing) < 1e-9,
             qPrintable(QStringLiteral("%1 deg, GeodSolve %2 deg")
                            .arg(m.trueBearingDeg, 0, 'f', 12)
                            .arg(inverse[0].bearing, 0, 'f', 12)));

    // The direct problem with that bearing and distance comes back to the
    // second point; its longitude continues from the first one's.
    const geodesy::LatLon to = geodesy::Destination(lat1, lon1, m.trueBearingDeg, m.distanceMetres);
    // Both sides start from Measure()'s own bearing and distance, so this compares the direct
    // problem alone.
    const QList<std::array<double, 2>> direct = geodsolve::Directs({{lat1, lon1, m.trueBearingDeg, m.distanceMetres}});
    QCOMPARE(direct.size(), 1);
    // 1e-9 degrees of latitude is about 0.1 mm. Longitudes are compared as they stand, so 180.02
    // may not come back as -179.98.
    QVERIFY2(std::fabs(to.lat - direct[0][0]) < 1e-9 && std::fabs(to.lon - direct[0][1]) < 1e-9,
             qPrintable(QStringLiteral("%1 %2, GeodSolve %3 %4")
                            .arg(to.lat, 0, 'f', 10)
                            .arg(to.lon, 0, 'f', 10)
                            .arg(direct[0][0], 0, 'f', 10)
                            .arg(direct[0][1], 0, 'f', 10)));
    // Near a pole a tiny shift in position is a large one in longitude, so the five rows that end
    // beyond 89 degrees are left out here.
    if (std::fabs(lat2) < 89)
        QVERIFY2(std::fabs(to.lon - lon2) < 1e-6, qPrintable(QString::number(to.lon, 'f', 9)));
}

void TestMeasure::coincidentPointsHaveNoBearing()
{
    for (const auto& p : {std::array<double, 2>{55.5, 9.0}, {89.0, 0.0}, {-16.5, 180.0}, {0.0, 0.0}}) {
        const Measurement m = geodesy::Measure(p[0], p[1], p[0], p[1]);
        QVERIFY(!m.defined);
        // QCOMPARE on doubles is relative, so against 0.0 only an exact zero passes.
        QCOMPARE(m.distanceMetres, 0.0);
        QCOMPARE(geodesy::TrueBearingText(m), QStringLiteral("-"));
        // The variation must not turn an undefined bearing into 3.5.
        QCOMPARE(geodesy::MagneticBearingText(m, -3.5), QStringLiteral("-"));
        QCOMPARE(geodesy::DistanceText(m.distanceMetres, 0), QStringLiteral("0"));
        QCOMPARE(geodesy::DistanceText(m.distanceMetres, 1), QStringLiteral("0.000"));
    }
    // 180 E and 180 W are one meridian.
    QVERIFY(!geodesy::Measure(-16.5, 180, -16.5, -180).defined);
}

void TestMeasure::bearingTexts_data()
{
    QTest::addColumn<double>("bearing");
    QTest::addColumn<QString>("text");
    QTest::newRow("north") << 0.0 << "0.0";
    // Formatted as it is, negative zero would keep its sign and read "-0.0".
    QTest::newRow("negative zero") << -0.0 << "0.0";
    QTest::newRow("one decimal") << 45.04 << "45.0";
    QTest::newRow("rounds up") << 45.06 << "45.1";
    // Rounding comes to 360.0, which has to wrap to 0.0; wrapping only before the rounding would
    // miss this.
    QTest::newRow("just below north rounds to north") << 359.96 << "0.0";
    QTest::newRow("largest shown") << 359.94 << "359.9";
    QTest::newRow("azimuth below zero") << -90.0 << "270.0";
    QTest::newRow("360 is north") << 360.0 << "0.0";
}

void TestMeasure::bearingTexts()
{
    QFETCH(double, bearing);
    QFETCH(QString, text);
    QCOMPARE(geodesy::BearingText(bearing), text);
}

void TestMeasure::distanceTexts_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole meters") << 1481.6 << 0 << "1482";
    QTest::newRow("below half a meter") << 0.4 << 0 << "0";
    QTest::newRow("one nautical mile") << 1852.0 << 1 << "1.000";
    // 1481.6 / 1852 = 0.8, padded to three decimals.
    QTest::newRow("nautical miles, three decimals") << 1481.6 << 1 << "0.800";
    QTest::newRow("10 NM") << 18520.0 << 1 << "10.000";
}

void TestMeasure::distanceTexts()
{
    QFETCH(double, metres);
    QFETCH(int, unit);
    QFETCH(QString, text);
    QCOMPARE(geodesy::DistanceText(metres, unit), text);
}

void TestMeasure::textsUseTheDecimalSeparator()
{
    plat::SetDecimalSeparator(QLatin1Char(','));
    QCOMPARE(geodesy::BearingText(45.06), QStringLiteral("45,1"));
    QCOMPARE(geodesy::DistanceText(1481.6, 1), QStringLiteral("0,800"));
    QCOMPARE(geodesy::MetresText(3.24), QStringLiteral("3,2"));
}

void TestMeasure::magneticBearing_data()
{
    QTest::addColumn<double>("trueBearing");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("magnetic");
    QTest::newRow("west variation adds") << 45.0 << -3.5 << 48.5;
    QTest::newRow("east variation subtracts") << 45.0 << 2.0 << 43.0;
    // Magnetic is true minus east variation: 1 - 3 = -2, brought into the circle as 358. A west
    // variation is negative and so adds: 358 + 3 = 361 gives 1.
    QTest::newRow("east variation across north") << 1.0 << 3.0 << 358.0;
    QTest::newRow("west variation across north") << 358.0 << -3.0 << 1.0;
    QTest::newRow("180 degrees") << 90.0 << 180.0 << 270.0;
}

void TestMeasure::magneticBearing()
{
    QFETCH(double, trueBearing);
    QFETCH(double, east);
    QFETCH(double, magnetic);
    QCOMPARE(geodesy::MagneticBearing(trueBearing, east), magnetic);
}

QTEST_GUILESS_MAIN(TestMeasure)
#include "tst_measure.moc"
