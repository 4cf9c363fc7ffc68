// The geodesic core: inverse and direct problems against GeodSolve, the
// short-line method against the inverse problem, the bearing and distance
// texts, shown position texts (beyond the parser's limits, and read as the
// parser reads them), and the magnetic variation text with its field checks.
#include "geodesy/geodesic.h"
#include "geodesy/wgs84.h"
#include "geodsolve.h"

#include "geo/position.h"
#include "platform/convert.h"

#include <QTest>

#include <array>
#include <cmath>

using geodesy::Measurement;

class TestGeodesic : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { geodesy::SetWgs84(geodesy::LinkedWgs84()); }
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }
    void agreesWithGeodSolve_data();
    void agreesWithGeodSolve();
    void coincidentPointsHaveNoBearing();
    void shortLinesAgreeWithInverse_data();
    void shortLinesAgreeWithInverse();
    void distanceNearAgreesWithInverse_data();
    void distanceNearAgreesWithInverse();
    void bearingTexts_data();
    void bearingTexts();
    void distanceTexts_data();
    void distanceTexts();
    void textsUseTheDecimalSeparator();
    void shownPositions_data();
    void shownPositions();
    void shownPositionsReadAsTheParserReads_data();
    void shownPositionsReadAsTheParserReads();
    void variation_data();
    void variation();
    void magneticBearing_data();
    void magneticBearing();
    void variationChecks_data();
    void variationChecks();
};

void TestGeodesic::agreesWithGeodSolve_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lon1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lon2");
    QTest::newRow("one mile north") << 55.5 << 9.0 << 55.5 + 1 / 60.0 << 9.0;
    QTest::newRow("short leg to the south-west") << 55.66 << 9.08 << 55.655 << 9.07;
    QTest::newRow("east across the 180th meridian") << -16.5 << 179.99 << -16.49 << 180.02;
    QTest::newRow("west across the 180th meridian") << -16.5 << -179.99 << -16.49 << -180.02;
    QTest::newRow("reference at 89 north, leg over the top") << 89.0 << 0.0 << 89.1 << 170.0;
    QTest::newRow("reference at 89 north, leg to the east") << 89.0 << 0.0 << 89.01 << 5.0;
    QTest::newRow("10 NM course") << 43.2 << 5.3 << 43.2 + 10 / 60.0 * 0.7 << 5.3 + 10 / 60.0 * 0.9;
    QTest::newRow("due west on the equator") << 0.0 << 0.01 << 0.0 << -0.01;
}

void TestGeodesic::agreesWithGeodSolve()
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
    QVERIFY2(std::fabs(m.distanceMetres - inverse[0].distance) < 1e-6,
             qPrintable(QStringLiteral("%1 m, GeodSolve %2 m").arg(m.distanceMetres, 0, 'f', 9).arg(inverse[0].distance, 0, 'f', 9)));
    QVERIFY2(m.trueBearingDeg >= 0 && m.trueBearingDeg < 360, qPrintable(QString::number(m.trueBearingDeg)));
    QVERIFY2(geodsolve::BearingGap(m.trueBearingDeg, inverse[0].bearing) < 1e-9,
             qPrintable(QStringLiteral("%1 deg, GeodSolve %2 deg").arg(m.trueBearingDeg, 0, 'f', 12).arg(inverse[0].bearing, 0, 'f', 12)));

    // The direct problem with that bearing and distance comes back to the
    // second point; its longitude continues from the first one's.
    const geodesy::LatLon to = geodesy::Destination(lat1, lon1, m.trueBearingDeg, m.distanceMetres);
    const QList<std::array<double, 2>> direct = geodsolve::Directs({{lat1, lon1, m.trueBearingDeg, m.distanceMetres}});
    QCOMPARE(direct.size(), 1);
    QVERIFY2(std::fabs(to.lat - direct[0][0]) < 1e-9 && std::fabs(to.lon - direct[0][1]) < 1e-9,
             qPrintable(QStringLiteral("%1 %2, GeodSolve %3 %4").arg(to.lat, 0, 'f', 10).arg(to.lon, 0, 'f', 10)
                            .arg(direct[0][0], 0, 'f', 10).arg(direct[0][1], 0, 'f', 10)));
    if (std::fabs(lat2) < 89)
        QVERIFY2(std::fabs(to.lon - lon2) < 1e-6, qPrintable(QString::number(to.lon, 'f', 9)));
}

void TestGeodesic::coincidentPointsHaveNoBearing()
{
    for (const auto& p : {std::array<double, 2>{55.5, 9.0}, {89.0, 0.0}, {-16.5, 180.0}, {0.0, 0.0}}) {
        const Measurement m = geodesy::Measure(p[0], p[1], p[0], p[1]);
        QVERIFY(!m.defined);
        QCOMPARE(m.distanceMetres, 0.0);
        QCOMPARE(geodesy::TrueBearingText(m), QStringLiteral("-"));
        QCOMPARE(geodesy::MagneticBearingText(m, -3.5), QStringLiteral("-"));
        QCOMPARE(geodesy::DistanceText(m.distanceMetres, 0), QStringLiteral("0"));
        QCOMPARE(geodesy::DistanceText(m.distanceMetres, 1), QStringLiteral("0.000"));
    }
    // 180 E and 180 W are one meridian.
    QVERIFY(!geodesy::Measure(-16.5, 180, -16.5, -180).defined);
}

void TestGeodesic::shortLinesAgreeWithInverse_data()
{
    // From (lat, lon) a line of `length` metres at every bearing; `isShort`:
    // measured by the short-line method, else by the inverse problem.
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("isShort");
    QTest::newRow("just over 1 m, the shortest") << 55.67 << 9.08 << 1.000001 << true;
    QTest::newRow("just under 1 m") << 55.67 << 9.08 << 0.999 << false;
    QTest::newRow("1 NM") << 55.67 << 9.08 << 1852.0 << true;
    QTest::newRow("10 NM on the equator") << 0.0 << 0.0 << 18520.0 << true;
    QTest::newRow("10 NM at 45 south") << -45.0 << 120.0 << 18520.0 << true;
    QTest::newRow("40 km at 30 north") << 30.0 << -60.0 << 40000.0 << true;
    QTest::newRow("99.9 km at 60 north") << 60.0 << 5.0 << 99900.0 << true;
    QTest::newRow("just over 100 km") << 60.0 << 5.0 << 100100.0 << false;
    QTest::newRow("1000 km") << 60.0 << 5.0 << 1e6 << false;
    QTest::newRow("half way round") << 10.0 << 5.0 << 2e7 << false;
    QTest::newRow("across the 180th meridian") << -16.5 << 179.99 << 5000.0 << true;
    QTest::newRow("from an unwrapped longitude") << -16.5 << 180.5 << 5000.0 << true;
    QTest::newRow("10 NM at 89 north") << 89.0 << 0.0 << 18520.0 << true;
    QTest::newRow("99 km at 89 north, some over the top") << 89.0 << 40.0 << 99000.0 << true;
    QTest::newRow("1 km from 89.999 north") << 89.999 << -70.0 << 1000.0 << true;
    QTest::newRow("from the north pole") << 90.0 << 30.0 << 3000.0 << true;
    QTest::newRow("from the south pole") << -90.0 << -150.0 << 50000.0 << true;
}

void TestGeodesic::shortLinesAgreeWithInverse()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, length);
    QFETCH(bool, isShort);
    // The bounds of geodesic.cpp: 5 um at 100 km; 3e-8 degrees for the
    // method and 1e-8 m / length radians for the rounding of the chord.
    const double distanceBound = 5e-6;
    const double bearingBound = 3e-8 + 1e-8 / length * 180 / M_PI;
    for (int step = 0; step < 96; ++step) {
        const double bearing = step * 3.75 + (step % 2 ? 0.3 : 0);  // on and off the axes and the diagonals
        const geodesy::LatLon to = geodesy::Destination(lat, lon, bearing, length);
        const geodesy::Place from = geodesy::PlaceAt(lat, lon);
        const geodesy::Place there = geodesy::PlaceAt(to.lat, to.lon);
        const Measurement inverse = geodesy::MeasureInverse(lat, lon, to.lat, to.lon);
        const std::optional<Measurement> fast = geodesy::MeasureShort(from, there);
        const Measurement measured = geodesy::Measure(from, there);
        const QString where = QStringLiteral("bearing %1 to %2 %3").arg(bearing).arg(to.lat, 0, 'f', 9).arg(to.lon, 0, 'f', 9);
        QVERIFY2(fast.has_value() == isShort, qPrintable(where));
        if (!isShort) {
            QVERIFY2(measured.distanceMetres == inverse.distanceMetres && measured.trueBearingDeg == inverse.trueBearingDeg,
                     qPrintable(where));
            continue;
        }
        QVERIFY(fast->defined);
        QVERIFY2(measured.distanceMetres == fast->distanceMetres && measured.trueBearingDeg == fast->trueBearingDeg,
                 qPrintable(where));
        QVERIFY2(std::fabs(fast->distanceMetres - inverse.distanceMetres) <= distanceBound,
                 qPrintable(QStringLiteral("%1: %2 m, inverse %3 m").arg(where).arg(fast->distanceMetres, 0, 'f', 9)
                                .arg(inverse.distanceMetres, 0, 'f', 9)));
        QVERIFY2(fast->trueBearingDeg >= 0 && fast->trueBearingDeg < 360, qPrintable(where));
        QVERIFY2(geodsolve::BearingGap(fast->trueBearingDeg, inverse.trueBearingDeg) <= bearingBound,
                 qPrintable(QStringLiteral("%1: %2 deg, inverse %3 deg").arg(where).arg(fast->trueBearingDeg, 0, 'f', 12)
                                .arg(inverse.trueBearingDeg, 0, 'f', 12)));
    }
}

void TestGeodesic::distanceNearAgreesWithInverse_data()
{
    // Two points seen from an origin: Q at `distance` and `bearing`, P at
    // distance + dd and bearing + dt.
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<double>("dd");
    QTest::addColumn<double>("dt");
    QTest::addColumn<bool>("local");  // false: too far for the local distance
    QTest::newRow("1 NM course, a few metres apart") << 55.67 << 9.08 << 1852.0 << 45.0 << 3.0 << 0.05 << true;
    QTest::newRow("beside the origin") << 55.67 << 9.08 << 5.0 << 120.0 << 0.01 << 2.0 << true;
    QTest::newRow("both at the origin") << 55.67 << 9.08 << 0.0 << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("the same point") << 55.67 << 9.08 << 1852.0 << 200.0 << 0.0 << 0.0 << true;
    QTest::newRow("10 NM course at 89 north, 350 m apart") << 89.0 << 0.0 << 18520.0 << 315.0 << 150.0 << 1.0 << true;
    QTest::newRow("across the 180th meridian") << -16.5 << 179.99 << 3704.0 << 90.0 << -10.0 << 0.3 << true;
    QTest::newRow("bearings either side of north") << 43.2 << 5.3 << 9000.0 << 359.9 << 20.0 << 0.2 << true;
    QTest::newRow("90 km out, 330 m apart") << 55.0 << 9.0 << 90000.0 << 10.0 << 100.0 << 0.2 << true;
    QTest::newRow("90 km out, 3 km apart") << 55.0 << 9.0 << 90000.0 << 10.0 << 1000.0 << 2.0 << false;
    QTest::newRow("150 km out") << 55.0 << 9.0 << 150000.0 << 10.0 << 1.0 << 0.0 << false;
}

void TestGeodesic::distanceNearAgreesWithInverse()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, distance);
    QFETCH(double, bearing);
    QFETCH(double, dd);
    QFETCH(double, dt);
    QFETCH(bool, local);
    const double bearingP = std::fmod(bearing + dt, 360.0);
    const geodesy::LatLon q = geodesy::Destination(lat, lon, bearing, distance);
    const geodesy::LatLon p = geodesy::Destination(lat, lon, bearingP, distance + dd);
    const double expected = geodesy::MeasureInverse(p.lat, p.lon, q.lat, q.lon).distanceMetres;
    const std::optional<double> near = geodesy::DistanceNear(geodesy::PlaceAt(lat, lon), distance + dd, bearingP, distance, bearing);
    QCOMPARE(near.has_value(), local);
    if (near)
        QVERIFY2(std::fabs(*near - expected) < 1e-5,
                 qPrintable(QStringLiteral("%1 m, inverse %2 m").arg(*near, 0, 'f', 9).arg(expected, 0, 'f', 9)));
}

void TestGeodesic::bearingTexts_data()
{
    QTest::addColumn<double>("bearing");
    QTest::addColumn<QString>("text");
    QTest::newRow("north") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "0.0";
    QTest::newRow("one decimal") << 45.04 << "45.0";
    QTest::newRow("rounds up") << 45.06 << "45.1";
    QTest::newRow("just below north rounds to north") << 359.96 << "0.0";
    QTest::newRow("largest shown") << 359.94 << "359.9";
    QTest::newRow("azimuth below zero") << -90.0 << "270.0";
    QTest::newRow("360 is north") << 360.0 << "0.0";
}

void TestGeodesic::bearingTexts()
{
    QFETCH(double, bearing);
    QFETCH(QString, text);
    QCOMPARE(geodesy::BearingText(bearing), text);
}

void TestGeodesic::distanceTexts_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole meters") << 1481.6 << 0 << "1482";
    QTest::newRow("below half a meter") << 0.4 << 0 << "0";
    QTest::newRow("one nautical mile") << 1852.0 << 1 << "1.000";
    QTest::newRow("nautical miles, three decimals") << 1481.6 << 1 << "0.800";
    QTest::newRow("10 NM") << 18520.0 << 1 << "10.000";
}

void TestGeodesic::distanceTexts()
{
    QFETCH(double, metres);
    QFETCH(int, unit);
    QFETCH(QString, text);
    QCOMPARE(geodesy::DistanceText(metres, unit), text);
}

void TestGeodesic::textsUseTheDecimalSeparator()
{
    plat::SetDecimalSeparator(QLatin1Char(','));
    QCOMPARE(geodesy::BearingText(45.06), QStringLiteral("45,1"));
    QCOMPARE(geodesy::DistanceText(1481.6, 1), QStringLiteral("0,800"));
    QCOMPARE(geodesy::MetresText(3.24), QStringLiteral("3,2"));
    double east = 0;
    QCOMPARE(geodesy::ParseVariation(QStringLiteral("3,5 W"), east), geodesy::VariationRead::Ok);
    QCOMPARE(east, -3.5);
    QCOMPARE(geodesy::ParseVariation(QStringLiteral("3.5 W"), east), geodesy::VariationRead::Unreadable);
    QCOMPARE(geodesy::VariationText(-3.5), QStringLiteral("3,5 W"));
}

void TestGeodesic::shownPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("degrees");
    QTest::newRow("latitude") << "55.40,123 N" << false << 0 << true << 55 + 40.123 / 60;
    QTest::newRow("longitude west") << "09.05,120 W" << true << 0 << true << -(9 + 5.12 / 60);
    QTest::newRow("seconds") << "55.40.30,5 N" << false << 1 << true << 55 + 40 / 60.0 + 30.5 / 3600;
    QTest::newRow("unwrapped east of 180") << "180.04,800 E" << true << 0 << true << 180.08;
    QTest::newRow("unwrapped west of 180") << "180.04,800 W" << true << 0 << true << -180.08;
    QTest::newRow("unwrapped, seconds") << "181.00.36,0 E" << true << 1 << true << 181.01;
    QTest::newRow("the north pole") << "90.00,000 N" << false << 0 << true << 90.0;
    QTest::newRow("beyond the north pole") << "90.00,001 N" << false << 0 << false << 0.0;
    QTest::newRow("beyond the south pole") << "90.10,000 S" << false << 0 << false << 0.0;
    QTest::newRow("other format") << "55.40,123 N" << false << 1 << false << 0.0;
    QTest::newRow("empty") << "" << false << 0 << false << 0.0;
    QTest::newRow("minutes out of range beyond 180") << "180.60,000 E" << true << 0 << false << 0.0;
}

void TestGeodesic::shownPositions()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(bool, readable);
    QFETCH(double, degrees);
    const std::optional<double> value = geodesy::ReadShownPosition(text, longitude, format);
    QCOMPARE(value.has_value(), readable);
    if (readable)
        QVERIFY2(std::fabs(*value - degrees) < 1e-9, qPrintable(QString::number(*value, 'f', 12)));
}

void TestGeodesic::shownPositionsReadAsTheParserReads_data()
{
    // Every minute and thousandth (or second and tenth) of the given
    // degrees, in both hemispheres, and texts of other shapes that the parser
    // reads all the same.
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<QList<int>>("degrees");
    QTest::addColumn<QStringList>("others");
    QTest::newRow("latitudes, minutes") << false << 0 << QList<int>{0, 1, 9, 43, 55, 89}
                                        << QStringList{"55.4,5 N", "55.40,05 S", "5.40,123 N", "089.59,999 N",
                                                       "+55.40,123 N", " 55.40,123 N", "55.040,123 N", "55.40,0123 N"};
    QTest::newRow("longitudes, minutes") << true << 0 << QList<int>{0, 9, 100, 179}
                                         << QStringList{"9.05,1 E", "179.59,99 W", "0179.00,000 E", "09.05,120 W"};
    QTest::newRow("latitudes, seconds") << false << 1 << QList<int>{0, 55, 89}
                                        << QStringList{"55.40.30,25 N", "55.4.3,5 S", "55.40.30,005 N", "-55.40.30,5 N"};
    QTest::newRow("longitudes, seconds") << true << 1 << QList<int>{9, 179} << QStringList{"179.59.59,9 W", "9.5.7,2 E"};
}

void TestGeodesic::shownPositionsReadAsTheParserReads()
{
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(QList<int>, degrees);
    QFETCH(QStringList, others);
    QStringList texts = others;
    const QString east = longitude ? QStringLiteral(" E") : QStringLiteral(" N");
    const QString west = longitude ? QStringLiteral(" W") : QStringLiteral(" S");
    for (const int d : std::as_const(degrees)) {
        for (int minutes = 0; minutes < 60; ++minutes) {
            const QString head = QStringLiteral("%1.%2").arg(d, longitude ? 3 : 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
            if (format == 0) {
                for (int thousandths = 0; thousandths < 1000; thousandths += d % 2 ? 7 : 1) {
                    const QString text = head + QStringLiteral(",%1").arg(thousandths, 3, 10, QLatin1Char('0'));
                    texts << text + east << text + west;
                }
            } else {
                for (int seconds = 0; seconds < 60; ++seconds)
                    for (int tenths = 0; tenths < 10; ++tenths) {
                        const QString text = head + QStringLiteral(".%1,%2").arg(seconds, 2, 10, QLatin1Char('0')).arg(tenths);
                        texts << text + east << text + west;
                    }
            }
        }
    }
    for (const QString& text : std::as_const(texts)) {
        const geo::Real48 parsed = geo::ParsePosition(text, longitude, format);
        QVERIFY2(!geo::IsPositionFailure(parsed), qPrintable(text));
        const std::optional<double> read = geodesy::ReadShownPosition(text, longitude, format);
        QVERIFY2(read && *read == static_cast<double>(static_cast<geo::Extended>(parsed)), qPrintable(text));
    }
}

void TestGeodesic::variation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("read");
    QTest::addColumn<double>("east");
    const int ok = int(geodesy::VariationRead::Ok);
    const int unreadable = int(geodesy::VariationRead::Unreadable);
    const int outOfRange = int(geodesy::VariationRead::OutOfRange);
    QTest::newRow("west") << "3.5 W" << ok << -3.5;
    QTest::newRow("east, whole degrees") << "2 E" << ok << 2.0;
    QTest::newRow("no space, small letter") << "12.25e" << ok << 12.25;
    QTest::newRow("spaces around") << "  7 W " << ok << -7.0;
    QTest::newRow("zero needs no letter") << "0" << ok << 0.0;
    QTest::newRow("zero west is zero") << "0 W" << ok << 0.0;
    QTest::newRow("180 is the limit") << "180 W" << ok << -180.0;
    QTest::newRow("above 180") << "180.5 E" << outOfRange << 0.0;
    QTest::newRow("above 180 without letter") << "200" << outOfRange << 0.0;
    QTest::newRow("no letter") << "3.5" << unreadable << 0.0;
    QTest::newRow("other letter") << "3.5 N" << unreadable << 0.0;
    QTest::newRow("sign") << "-3 W" << unreadable << 0.0;
    QTest::newRow("letter only") << "W" << unreadable << 0.0;
    QTest::newRow("two letters") << "3 EW" << unreadable << 0.0;
    QTest::newRow("exponent") << "3E1 W" << unreadable << 0.0;
    QTest::newRow("empty") << "" << unreadable << 0.0;
}

void TestGeodesic::variation()
{
    QFETCH(QString, text);
    QFETCH(int, read);
    QFETCH(double, east);
    double value = 99;
    QCOMPARE(int(geodesy::ParseVariation(text, value)), read);
    if (read == int(geodesy::VariationRead::Ok)) {
        QCOMPARE(value, east);
        if (value == 0)
            QVERIFY(!std::signbit(value));  // never -0
        double again = 99;
        QCOMPARE(geodesy::ParseVariation(geodesy::VariationText(value), again), geodesy::VariationRead::Ok);
        QCOMPARE(again, value);
    } else {
        QCOMPARE(value, 99.0);  // untouched
    }
}

void TestGeodesic::magneticBearing_data()
{
    QTest::addColumn<double>("trueBearing");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("magnetic");
    QTest::newRow("west variation adds") << 45.0 << -3.5 << 48.5;
    QTest::newRow("east variation subtracts") << 45.0 << 2.0 << 43.0;
    QTest::newRow("east variation across north") << 1.0 << 3.0 << 358.0;
    QTest::newRow("west variation across north") << 358.0 << -3.0 << 1.0;
    QTest::newRow("180 degrees") << 90.0 << 180.0 << 270.0;
}

void TestGeodesic::magneticBearing()
{
    QFETCH(double, trueBearing);
    QFETCH(double, east);
    QFETCH(double, magnetic);
    QCOMPARE(geodesy::MagneticBearing(trueBearing, east), magnetic);
}

void TestGeodesic::variationChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typing");
    QTest::addColumn<int>("leaving");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("messageFirst");
    const int normal = int(calc::Validity::Normal), silver = int(calc::Validity::Silver), red = int(calc::Validity::Red);
    QTest::newRow("empty: no variation") << "" << normal << normal << "" << false;
    QTest::newRow("valid") << "3.5 W" << normal << normal << "" << false;
    QTest::newRow("not yet valid") << "3.5" << silver << red << "Format: DDD.D X where X is E(ast) or W(est)" << true;
    QTest::newRow("cannot be read") << "3.5 Q" << silver << red << "Format: DDD.D X where X is E(ast) or W(est)" << true;
    QTest::newRow("out of range") << "181 E" << silver << red << "Must be between 0 and 180 degrees" << false;
}

void TestGeodesic::variationChecks()
{
    QFETCH(QString, text);
    QFETCH(int, typing);
    QFETCH(int, leaving);
    QFETCH(QString, message);
    QFETCH(bool, messageFirst);
    QCOMPARE(int(geodesy::VariationTyping(text)), typing);
    const calc::LeaveCheck check = geodesy::VariationLeave(text);
    QCOMPARE(int(check.colour), leaving);
    QCOMPARE(check.message, message);
    QCOMPARE(check.messageFirst, messageFirst);
}

QTEST_GUILESS_MAIN(TestGeodesic)
#include "tst_geodesic.moc"
