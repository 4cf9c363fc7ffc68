// Plane vectors to distance and bearing, polar to east and north offsets, and
// the longitude factor.
#include "geotest.h"

#include "geo/geometry.h"

#include <QTest>
#include <cmath>

using geo::Extended;
using geo::Real48;

// Feeds the functions of geo/geometry.h fixed tables, then checks properties that a table cannot
// show, such as agreement over the whole compass. Qt Test runs each private slot; one ending in
// _data fills the rows, and its partner runs once for each of them. Inputs pass through
// Real48::Store first, so the functions get values already rounded to six bytes. Results are
// compared to ten digits, or byte for byte where a sign or the last bit matters.
class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void vectorToPolar_data();
    void vectorToPolar();
    void polarToOffsets_data();
    void polarToOffsets();
    void zeroDistanceHasNoNegativeZero();
    void offsetsAgreeWithLibrarySineAndCosine();
    void earthRadius();
    void longitudeFactor_data();
    void longitudeFactor();
    void longitudeFactorSymmetric();
    void longitudeFactorAt60IsTwiceAt0();
};

// dy grows downwards, so (0, -5) points up and has bearing 0. Bearings run clockwise from there in
// degrees, from 0 to below 360.
void TestGeometry::vectorToPolar_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("bearing");

    // A zero vector has no direction; the row fixes its bearing at 0. An expected 0 must be met
    // exactly, so 360 or a tiny remainder fails here and in the next row.
    QTest::newRow("the reference buoy itself") << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("straight up") << 0.0 << -5.0 << 5.0 << 0.0;
    QTest::newRow("straight down") << 0.0 << 5.0 << 5.0 << 180.0;
    QTest::newRow("right") << 5.0 << 0.0 << 5.0 << 90.0;
    QTest::newRow("left") << -5.0 << 0.0 << 5.0 << 270.0;
    // One row for each quarter: atan(3/4) = 36.86989765, then 180 - 36.87, 180 + 36.87 and 360 -
    // 36.87. A bearing taken from the ratio alone, without the signs of both legs, would fail.
    QTest::newRow("up right") << 3.0 << -4.0 << 5.0 << 36.86989765;
    QTest::newRow("down right") << 3.0 << 4.0 << 5.0 << 143.1301024;
    QTest::newRow("down left") << -3.0 << 4.0 << 5.0 << 216.8698976;
    QTest::newRow("up left") << -3.0 << -4.0 << 5.0 << 323.1301024;
    QTest::newRow("up right, steep") << 4.0 << -3.0 << 5.0 << 53.13010235;
    QTest::newRow("down left, flat") << -4.0 << 3.0 << 5.0 << 233.1301024;
    QTest::newRow("diagonal up left") << -100.0 << -100.0 << 141.4213562 << 315.0;
    QTest::newRow("long leg") << 12.5 << 250.0 << 250.3123049 << 177.1375948;
}

void TestGeometry::vectorToPolar()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, distance);
    QFETCH(double, bearing);
    const geo::Polar p = geo::VectorToPolar(Real48::Store(dx), Real48::Store(dy));
    GEO_COMPARE10(p.distance, distance);
    GEO_COMPARE10(p.bearing, bearing);
}

namespace {
// How an expected offset is given: a value, or a tiny remainder of a sine or
// cosine that is not 0 and has the stated sign.
enum Expect { Value, TinyNegative, TinyPositive };

// A QFAIL in here leaves only this helper, so polarToOffsets still checks north after east has
// failed. kind is an int because the table column holds one.
void CheckOffset(const char* what, Real48 actual, double expected, int kind)
{
    const Extended a = actual;
    if (kind == Value) {
        if (!geotest::SameTo10Digits(a, expected))
            QFAIL((QByteArray(what) + ": " + geotest::Describe(a, expected)).constData());
        return;
    }
    // An exact 0 fails too: the tiny kinds ask for a remainder that has survived with its sign.
    // They do not use expected.
    const bool tiny = a != 0 && std::fabs(a) < 1e-9L;
    const bool signOk = kind == TinyNegative ? a < 0 : a > 0;
    if (!tiny || !signOk)
        QFAIL((QByteArray(what) +
               ": not a tiny number of the right sign: " + QByteArray::number(static_cast<double>(a), 'g', 17))
                  .constData());
}
}  // namespace

void TestGeometry::polarToOffsets_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<double>("east");
    QTest::addColumn<int>("eastKind");
    QTest::addColumn<double>("north");
    QTest::addColumn<int>("northKind");

    QTest::newRow("30 degrees") << 10.0 << 30.0 << 5.0 << int(Value) << 8.660254038 << int(Value);
    QTest::newRow("north") << 10.0 << 0.0 << 0.0 << int(Value) << 10.0 << int(Value);
    QTest::newRow("east: cosine remainder made negative")
        << 10.0 << 90.0 << 10.0 << int(Value) << 0.0 << int(TinyNegative);
    QTest::newRow("south: sine remainder stays positive")
        << 10.0 << 180.0 << 0.0 << int(TinyPositive) << -10.0 << int(Value);
    QTest::newRow("200 degrees") << 10.0 << 200.0 << -3.420201433 << int(Value) << -9.396926208 << int(Value);
    QTest::newRow("west: cosine remainder made negative")
        << 10.0 << 270.0 << -10.0 << int(Value) << 0.0 << int(TinyNegative);
    QTest::newRow("360: sine remainder made negative")
        << 10.0 << 360.0 << 0.0 << int(TinyNegative) << 10.0 << int(Value);
    QTest::newRow("135 degrees") << 2.0 << 135.0 << 1.414213562 << int(Value) << -1.414213562 << int(Value);
    QTest::newRow("315 degrees") << 2.0 << 315.0 << -1.414213562 << int(Value) << 1.414213562 << int(Value);
    QTest::newRow("zero distance") << 0.0 << 123.0 << 0.0 << int(Value) << 0.0 << int(Value);
    // 1e21 degrees are about 1.7e19 radians, above 2^63, which is about 9.2e18.
    QTest::newRow("sine and cosine of 2^63 radians and more are 0")
        << 10.0 << 1e21 << 0.0 << int(Value) << 0.0 << int(Value);
}

void TestGeometry::polarToOffsets()
{
    QFETCH(double, distance);
    QFETCH(double, bearing);
    QFETCH(double, east);
    QFETCH(int, eastKind);
    QFETCH(double, north);
    QFETCH(int, northKind);
    const geo::Offsets o = geo::PolarToOffsets(Real48::Store(distance), Real48::Store(bearing));
    CheckOffset("east", o.east, east, eastKind);
    CheckOffset("north", o.north, north, northKind);
}

void TestGeometry::zeroDistanceHasNoNegativeZero()
{
    // In the south-west quarter both zero components are multiplied by -1.
    const geo::Offsets o = geo::PolarToOffsets(Real48::Store(0), Real48::Store(225));
    // Compared as bytes because -0 == 0 holds for numbers and would hide a set sign bit.
    const Real48::Bytes zero{0, 0, 0, 0, 0, 0};
    QCOMPARE(o.east.ToBytes(), zero);
    QCOMPARE(o.north.ToBytes(), zero);
}

void TestGeometry::offsetsAgreeWithLibrarySineAndCosine()
{
    // Sine and cosine reduce their argument by multiples of pi/2 themselves;
    // after the store they must agree with the library's own reduction at
    // every hundredth of a degree of the compass.
    const Real48 distance = Real48::Store(1000);
    for (int i = 0; i <= 36000; ++i) {
        const Real48 bearing = Real48::Store(i / 100.0L);
        // The radians are rounded to Real48 before the sine is taken; without this store the
        // library would get a slightly different angle and the last bits could differ.
        const Extended b = Real48::Store(bearing * geo::kDegToRad);
        const geo::Offsets o = geo::PolarToOffsets(distance, bearing);
        // Only sizes are compared, so a remainder whose sign was changed near an axis still
        // matches; polarToOffsets checks the signs.
        const Real48 east = Real48::Store(std::fabs(distance * std::sin(b)));
        const Real48 north = Real48::Store(std::fabs(distance * std::cos(b)));
        if (Real48::Store(std::fabs(o.east)).ToBytes() != east.ToBytes() ||
            Real48::Store(std::fabs(o.north)).ToBytes() != north.ToBytes())
            QFAIL(qPrintable(QStringLiteral("bearing %1").arg(i / 100.0)));
    }
}

// Doubles near 3437 are about 4.5e-13 apart, far more than the bound, so where long double is
// wider the constant has to keep that extra precision.
void TestGeometry::earthRadius()
{
    // 21600 / (2 pi): one minute of a great circle is one nautical mile.
    QVERIFY(std::fabs(geo::kEarthRadiusNM - 3437.746770784939252607889L) < 1e-15L);
}

// The factor is 1 / cos(latitude), for example 1 / cos 45 = 1.414213562, and stays positive for
// southern latitudes.
void TestGeometry::longitudeFactor_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("factor");
    QTest::newRow("equator") << 0.0 << 1.0;
    QTest::newRow("45 degrees") << 45.0 << 1.414213562;
    QTest::newRow("55.66871667 degrees") << 55.66871667 << 1.773121915;
    QTest::newRow("-80 degrees") << -80.0 << 5.758770483;
}

void TestGeometry::longitudeFactor()
{
    QFETCH(double, latitude);
    QFETCH(double, factor);
    GEO_COMPARE10(geo::LongitudeFactor(Real48::Store(latitude)), factor);
}

void TestGeometry::longitudeFactorSymmetric()
{
    for (double lat : {0.001, 12.5, 55.66871667, 89.9}) {
        QCOMPARE(geo::LongitudeFactor(Real48::Store(-lat)).ToBytes(),
                 geo::LongitudeFactor(Real48::Store(lat)).ToBytes());
    }
}

void TestGeometry::longitudeFactorAt60IsTwiceAt0()
{
    const Extended at0 = geo::LongitudeFactor(Real48::Store(0));
    const Extended at60 = geo::LongitudeFactor(Real48::Store(60));
    // at0 is rounded and need not be exactly 1; dividing by it below leaves the plain ratio 1 /
    // cos 60 = 2.
    QVERIFY(std::fabs(at0 - 1) < 1e-11L);  // 21600 / (2 pi * radius)
    QVERIFY2(std::fabs(at60 / at0 - 2) < 1e-11L, geotest::Describe(at60 / at0, 2).constData());
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
