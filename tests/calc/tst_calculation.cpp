// The buoy position calculation: positions against independently known
// offsets, the wind and bearing wrap-arounds, the grid's shape and the errors.
//
// The reference position is 55.40,000 N 009.05,000 E and the course length
// 1 NM, so 100 plane units north are one minute of latitude and 100 units
// east are 1/cos(55.6667 deg) = 1.773029 minutes of longitude.
#include "calctest.h"

#include "calc/calculation.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QTest>
#include <cmath>

using calctest::MakeCourse;
using calctest::MakeInput;
using geo::Real48;

namespace {

// Compares the stored bytes, with no tolerance, which tells a value left untouched from one that
// only came out close to it.
bool Same(Real48 a, Real48 b)
{
    return a.ToBytes() == b.ToBytes();
}

// The value of a scratch-list entry.
double Entry(const QStringList& list, int i)
{
    return static_cast<double>(plat::StrToFloat(list.at(i)));
}

}  // namespace

// The tests either run CalculateGrid() as a whole or call single steps, whose lists show
// differences that the grid's rounded texts would hide. A function ending in _data fills the rows
// for the test of the same name, which runs once per row.
class TestCalculation : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so the comma that positionsOfOneBuoy() sets does
    // not reach the tests after it.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }

    void positionsOfOneBuoy_data();
    void positionsOfOneBuoy();
    void referenceRowIsReferencePosition_data();
    void referenceRowIsReferencePosition();
    void wind360IsWind0();
    void formatChangesOnlyTheTexts();
    void bearingSumsPast360_data();
    void bearingSumsPast360();
    void firstOfDuplicateNamesIsReference();
    void gridShape();
    void fewerRowsAfterSmallerCourse();
    void errors_data();
    void errors();
};

// One buoy relative to the reference buoy at (100, 150).
void TestCalculation::positionsOfOneBuoy_data()
{
    // The offsets are nautical miles, north and east positive; the texts are the grid's cells.
    // Plane y grows downwards, so y 50 lies 100 units above the reference's 150. The wind turns
    // the course clockwise: up is north at wind 0 and east at 90.
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<int>("wind");
    QTest::addColumn<double>("northNM");
    QTest::addColumn<double>("eastNM");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");

    QTest::newRow("100 up, wind 0: one minute north") << "100"
                                                      << "50" << 0 << 1.0 << 0.0 << "55.41,000 N"
                                                      << "09.05,000 E";
    QTest::newRow("100 up, wind 90: one mile east") << "100"
                                                    << "50" << 90 << 0.0 << 1.0 << "55.40,000 N"
                                                    << "09.06,773 E";
    QTest::newRow("100 up, wind 180: one minute south") << "100"
                                                        << "50" << 180 << -1.0 << 0.0 << "55.39,000 N"
                                                        << "09.05,000 E";
    QTest::newRow("100 up, wind 270: one mile west") << "100"
                                                     << "50" << 270 << 0.0 << -1.0 << "55.40,000 N"
                                                     << "09.03,227 E";
    QTest::newRow("100 up, wind 360: one minute north") << "100"
                                                        << "50" << 360 << 1.0 << 0.0 << "55.41,000 N"
                                                        << "09.05,000 E";
    // Half way between north and east each part is sqrt(0.5) = 0.7071 NM: 0.707 minutes of
    // latitude, and 0.7071 * 1.773029 = 1.254 minutes of longitude, on top of 40.000 and 5.000.
    QTest::newRow("100 up, wind 45") << "100"
                                     << "50" << 45 << std::sqrt(0.5) << std::sqrt(0.5) << "55.40,707 N"
                                     << "09.06,254 E";
    // 30 right and 40 up are 50 units, 0.5 NM; the longitude gains 0.3 * 1.773029 = 0.532 minutes.
    QTest::newRow("3-4-5 vector, wind 0") << "130"
                                          << "110" << 0 << 0.4 << 0.3 << "55.40,400 N"
                                          << "09.05,532 E";
    QTest::newRow("100 right, wind 0: one mile east") << "200"
                                                      << "150" << 0 << 0.0 << 1.0 << "55.40,000 N"
                                                      << "09.06,773 E";
    // 150 - 100.5 = 49.5 units up, which is 0.495 NM. The comma in the coordinate needs the
    // separator that the test sets.
    QTest::newRow("fractional plane units") << "100"
                                            << "100,5" << 0 << 0.495 << 0.0 << "55.40,495 N"
                                            << "09.05,000 E";
}

void TestCalculation::positionsOfOneBuoy()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(int, wind);
    QFETCH(double, northNM);
    QFETCH(double, eastNM);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);

    plat::SetDecimalSeparator(QLatin1Char(','));  // course reals follow the user's separator
    // The reference is buoy 0 and the tested one buoy 1, which is grid row 2 since row 0 holds the
    // titles.
    const course::CourseData data = MakeCourse({{"Ref", "100", "150"}, {"Buoy", x, y}});
    const calc::CalcInput input = MakeInput(data, "Ref", wind);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);
    QCOMPARE(positions.latitudes.size(), 2);
    QCOMPARE(positions.longitudes.size(), 2);

    const Real48 lat = positions.latitudes[1];
    const Real48 lon = positions.longitudes[1];
    const double refLat = static_cast<double>(input.refLatitude.Value());
    // Degrees times 60 are minutes, and a minute of latitude counts as one mile; a minute of
    // longitude is shorter by the cosine of the latitude. The cosine is that of the reference's
    // latitude: the buoy's own would differ by about 0.0001 NM at wind 45, far outside the
    // tolerance.
    const double north = static_cast<double>(lat - input.refLatitude.Value()) * 60;
    const double east = static_cast<double>(lon - input.refLongitude.Value()) * 60 * std::cos(refLat * M_PI / 180);
    QVERIFY2(std::fabs(north - northNM) < 1e-8, qPrintable(QString::number(north, 'g', 15)));
    QVERIFY2(std::fabs(east - eastNM) < 1e-8, qPrintable(QString::number(east, 'g', 15)));
    // A component that is zero leaves the reference value untouched: the tiny
    // remainders of sine and cosine vanish in the store.
    if (northNM == 0)
        QVERIFY(Same(lat, input.refLatitude));
    if (eastNM == 0)
        QVERIFY(Same(lon, input.refLongitude));

    QCOMPARE(grid.Cell(1, 2), latitude);
    QCOMPARE(grid.Cell(2, 2), longitude);
}

void TestCalculation::referenceRowIsReferencePosition_data()
{
    QTest::addColumn<int>("wind");
    QTest::addColumn<int>("format");
    QTest::newRow("wind 0, format 0") << 0 << 0;
    QTest::newRow("wind 137, format 0") << 137 << 0;
    QTest::newRow("wind 359, format 1") << 359 << 1;
    QTest::newRow("wind 360, format 1") << 360 << 1;
}

void TestCalculation::referenceRowIsReferencePosition()
{
    QFETCH(int, wind);
    QFETCH(int, format);
    // The reference stands in the middle, as buoy 1 and grid row 2, so code that took the first or
    // last buoy would fail.
    const course::CourseData data = MakeCourse({{"A", "120", "80"}, {"B", "100", "180"}, {"C", "60", "40"}});
    calc::CalcInput input = MakeInput(data, "B", wind);
    input.format = format;
    // South and west, which the default reference of MakeInput() does not cover. The second
    // argument is true for a longitude; format 1 has a third field after the minutes.
    input.refLatitude = geo::ParsePosition(format == 0 ? "12.34,567 S" : "12.34.56,7 S", false, format);
    input.refLongitude = geo::ParsePosition(format == 0 ? "123.45,678 W" : "123.45.07,8 W", true, format);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);

    // The reference buoy is no distance from itself, so whatever the wind, adding its offset must
    // not change a single bit.
    QVERIFY(Same(positions.latitudes[1], input.refLatitude));
    QVERIFY(Same(positions.longitudes[1], input.refLongitude));
    QCOMPARE(grid.Cell(1, 2), geo::FormatPosition(false, format, input.refLatitude));
    QCOMPARE(grid.Cell(2, 2), geo::FormatPosition(true, format, input.refLongitude));
    // The comparisons above use FormatPosition()'s own output; the literals also catch an error
    // that parsing and formatting would share.
    if (format == 0) {
        QCOMPARE(grid.Cell(1, 2), QStringLiteral("12.34,567 S"));
        QCOMPARE(grid.Cell(2, 2), QStringLiteral("123.45,678 W"));
    }
}

void TestCalculation::wind360IsWind0()
{
    const course::CourseData data =
        MakeCourse({{"A", "120", "80"}, {"B", "100", "180"}, {"C", "60", "40"}, {"D", "250", "175"}});
    calc::BuoyPositions at0;
    calc::BuoyPositions at360;
    const calc::GridModel grid0 = calc::CalculateGrid(MakeInput(data, "A", 0), &at0);
    const calc::GridModel grid360 = calc::CalculateGrid(MakeInput(data, "A", 360), &at360);
    QCOMPARE(grid360.RowCount(), grid0.RowCount());
    for (int r = 0; r < grid0.RowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid360.Cell(c, r), grid0.Cell(c, r));
    for (int k = 0; k < 4; ++k) {
        QVERIFY(Same(at360.latitudes[k], at0.latitudes[k]));
        QVERIFY(Same(at360.longitudes[k], at0.longitudes[k]));
    }
    // Adding 360 and taking it off again would lose the low bits of the
    // bearings; the positions hide that, the bearings do not.
    QStringList polar0;
    QStringList polar360;
    calc::ComputeBearings(MakeInput(data, "A", 0), polar0);
    calc::ComputeBearings(MakeInput(data, "A", 360), polar360);
    QCOMPARE(polar360, polar0);
}

void TestCalculation::formatChangesOnlyTheTexts()
{
    const course::CourseData data = MakeCourse({{"A", "120", "80"}, {"B", "100", "180"}, {"C", "60", "40"}});
    calc::CalcInput input = MakeInput(data, "C", 211);
    calc::BuoyPositions inFormat0;
    calc::BuoyPositions inFormat1;
    calc::CalculateGrid(input, &inFormat0);
    input.format = 1;
    const calc::GridModel grid = calc::CalculateGrid(input, &inFormat1);
    for (int k = 0; k < 3; ++k) {
        QVERIFY(Same(inFormat1.latitudes[k], inFormat0.latitudes[k]));
        QVERIFY(Same(inFormat1.longitudes[k], inFormat0.longitudes[k]));
        // Buoy k is grid row k + 1. The expected texts are made from the positions of the format 0
        // run, so they also tie the new texts to the old values.
        QCOMPARE(grid.Cell(1, k + 1), geo::FormatPosition(false, 1, inFormat0.latitudes[k]));
        QCOMPARE(grid.Cell(2, k + 1), geo::FormatPosition(true, 1, inFormat0.longitudes[k]));
    }
}

// The reference buoy is at (100, 100); plane bearing of (0, 100) is 270, of
// (97, 96) 323.1301024.
void TestCalculation::bearingSumsPast360_data()
{
    // The bearing is the plane bearing plus the wind, brought back under 360; eastSign is the side
    // on which the longitude offset must fall.
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<int>("wind");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<int>("eastSign");

    QTest::newRow("270 + 89 stays 359") << "0"
                                        << "100" << 89 << 359.0 << -1;
    // The edge itself: were the bearing left at 360, its sine in floating point could be a tiny
    // remainder instead of 0, and the buoy would get a side.
    QTest::newRow("270 + 90 is 360 and becomes 0") << "0"
                                                   << "100" << 90 << 0.0 << 0;
    QTest::newRow("270 + 100 wraps to 10") << "0"
                                           << "100" << 100 << 10.0 << 1;
    // The buoy is 3 left and 4 up of the reference: 360 - atan(3/4) = 360 - 36.8698976 =
    // 323.1301024, and 36 more make 359.1301024.
    QTest::newRow("323.13 + 36 stays 359.13, a small west offset") << "97"
                                                                   << "96" << 36 << 359.1301024 << -1;
    // One degree more gives 360.1301024, which wraps to 0.1301024 and moves the buoy to the east
    // side.
    QTest::newRow("323.13 + 37 wraps to 0.13, a small east offset") << "97"
                                                                    << "96" << 37 << 0.1301024 << 1;
}

void TestCalculation::bearingSumsPast360()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(int, wind);
    QFETCH(double, bearing);
    QFETCH(int, eastSign);

    const course::CourseData data = MakeCourse({{"Ref", "100", "100"}, {"Buoy", x, y}});
    QStringList polarList;
    calc::ComputeBearings(MakeInput(data, "Ref", wind), polarList);
    // Two entries for each buoy, the bearing second, so entry 3 is the bearing of buoy 1.
    QCOMPARE(polarList.size(), 4);
    const double t = Entry(polarList, 3);
    QVERIFY2(t >= 0 && t < 360, qPrintable(polarList[3]));
    // The expected values are rounded to seven decimals, hence the tolerance of 1e-7.
    QVERIFY2(std::fabs(t - bearing) < 1e-7, qPrintable(polarList[3]));

    QStringList latOffsets;
    QStringList lonOffsets;
    // The list just checked goes on to the next step, so the offset's sign shows whether the wrap
    // kept the direction. Offsets have one entry for each buoy.
    calc::ComputeOffsets(polarList, Real48::Store(1), latOffsets, lonOffsets);
    QCOMPARE(lonOffsets.size(), 2);
    const double east = Entry(lonOffsets, 1);
    // Turns the offset into -1, 0 or 1; 0 asks for an offset of exactly zero.
    QCOMPARE(east > 0 ? 1 : east < 0 ? -1 : 0, eastSign);
}

void TestCalculation::firstOfDuplicateNamesIsReference()
{
    // The later Start lies 100 units right of the first, so it must show one mile east. Were it
    // taken as the reference, its row would hold the reference position instead.
    const course::CourseData data =
        MakeCourse({{"Start", "100", "100"}, {"Mark", "100", "0"}, {"Start", "200", "100"}});
    const calc::CalcInput input = MakeInput(data, "Start", 0);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);

    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(0, 1), QStringLiteral("Start"));
    QCOMPARE(grid.Cell(0, 2), QStringLiteral("Mark"));
    QCOMPARE(grid.Cell(0, 3), QStringLiteral("Start"));
    QVERIFY(Same(positions.latitudes[0], input.refLatitude));
    QVERIFY(Same(positions.longitudes[0], input.refLongitude));
    // Mark is 100 units above the first Start, so one minute north. Position texts keep their
    // comma although init() sets a point.
    QCOMPARE(grid.Cell(1, 2), QStringLiteral("55.41,000 N"));
    QCOMPARE(grid.Cell(1, 3), QStringLiteral("55.40,000 N"));
    QCOMPARE(grid.Cell(2, 3), QStringLiteral("09.06,773 E"));
}

void TestCalculation::gridShape()
{
    QCOMPARE(calc::GridModel().RowCount(), 2);
    QCOMPARE(calc::GridModel().Cell(0, 0), QString());  // no titles before the first calculation

    const course::CourseData data = MakeCourse({{"Pin", "50", "150"}, {"Boat", "150", "150"}, {"Top", "100", "20"}},
                                               {{"Extra one", "10", "10"}, {"Extra two", "190", "190"}});
    const calc::GridModel grid = calc::CalculateGrid(MakeInput(data, "Boat", 10));
    // The extra points get no rows: three buoys and the title row make 4.
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(0, 0), QStringLiteral("Name of Buoy"));
    QCOMPARE(grid.Cell(1, 0), QStringLiteral("Lattitude"));
    QCOMPARE(grid.Cell(2, 0), QStringLiteral("Longtitude"));
    const QStringList names = {grid.Cell(0, 1), grid.Cell(0, 2), grid.Cell(0, 3)};
    QCOMPARE(names, QStringList({"Pin", "Boat", "Top"}));
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 3; ++c)
            QVERIFY(!grid.Cell(c, r).isEmpty());
}

void TestCalculation::fewerRowsAfterSmallerCourse()
{
    // A grid left by a larger course: FillLongitudes starts it afresh.
    calc::GridModel grid;
    grid.SetRowCount(11);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetCell(c, r, QStringLiteral("old %1 %2").arg(c).arg(r));
    const course::CourseData data = MakeCourse({{"A", "100", "100"}, {"B", "100", "0"}, {"C", "0", "100"}});
    const calc::CalcInput input = MakeInput(data, "A", 0);
    // The offsets are miles east, written by hand to match the course: C lies 100 units left of A,
    // hence -1 and 5.000 - 1.773 = 3.227 minutes.
    calc::FillLongitudes({"0", "0", "-1"}, input, grid);
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(2, 3), QStringLiteral("09.03,227 E"));
    // The old grid had a row 4; now row 3 is the last, and reading past it must throw.
    QVERIFY_THROWS_EXCEPTION(plat::ListError, grid.Cell(0, 4));

    const course::CourseData small = MakeCourse({{"A", "100", "100"}, {"B", "100", "0"}});
    QCOMPARE(calc::CalculateGrid(MakeInput(small, "B", 0)).RowCount(), 3);
}

void TestCalculation::errors_data()
{
    // Each row spoils one thing only, so the error can be traced to it. An empty badX stands for a
    // valid coordinate.
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("badX");
    QTest::addColumn<bool>("noCourse");
    QTest::addColumn<bool>("shortNames");
    QTest::addColumn<QString>("message");

    const QString listError = QStringLiteral("List index out of bounds");
    QTest::newRow("reference not in the course") << "Gone"
                                                 << "" << false << false << listError;
    QTest::newRow("reference differs in letter case") << "start"
                                                      << "" << false << false << listError;
    QTest::newRow("no course loaded") << "Start"
                                      << "" << true << false << listError;
    // With the point set by init() a comma is refused, while positionsOfOneBuoy() sets the comma
    // and reads "100,5".
    QTest::newRow("coordinate not a number") << "Start"
                                             << "1,5" << false << false << "'1,5' is not a valid floating point value";
    QTest::newRow("fewer names than buoys") << "Start"
                                            << "" << false << true << listError;
}

void TestCalculation::errors()
{
    QFETCH(QString, reference);
    QFETCH(QString, badX);
    QFETCH(bool, noCourse);
    QFETCH(bool, shortNames);
    QFETCH(QString, message);

    // The extra point "Gone?" begins with the missing reference "Gone", so a match on the start of
    // a name would find it.
    const course::CourseData data =
        MakeCourse({{"Start", "100", "100"}, {"Mark", badX.isEmpty() ? "100" : badX, "0"}}, {{"Gone?", "5", "5"}});
    calc::CalcInput input = MakeInput(data, reference, 0);
    if (noCourse)
        input.course = nullptr;
    // Leaves one name for two buoys. The reference is still found, so the error must come from
    // Mark's missing name.
    if (shortNames)
        input.buoyNames.removeLast();
    try {
        calc::CalculateGrid(input);
        QFAIL("no error");
    } catch (const plat::Error& e) {
        QCOMPARE(e.text(), message);
        // The expected text also picks the expected class: ListError for the index text,
        // ConvertError for the other. The pointer cast gives null when the class is a different
        // one.
        if (message == plat::ListIndexText())
            QVERIFY(dynamic_cast<const plat::ListError*>(&e));
        else
            QVERIFY(dynamic_cast<const plat::ConvertError*>(&e));
    }
}

QTEST_GUILESS_MAIN(TestCalculation)
#include "tst_calculation.moc"
