// The tables of one result, built from a real calculation's grid and
// checked against GeodSolve from the printed positions, read by the test's
// own reader: from the reference buoy, the legs, the moves from an earlier
// result and the flat-earth differences; and the texts the tables show.
#include "geodesy/bearings.h"
#include "geodesy/bearingtext.h"
#include "geodsolve.h"

#include "calc/calctest.h"
#include "geo/position.h"
#include "platform/convert.h"

#include <QTest>

#include <array>
#include <cmath>

namespace {

// One calculation from course to printed texts. Calculate fills the members in this order, each
// step using earlier ones; the input is kept because FlatPolars works from it and not from the
// grid.
struct Scenario {
    course::CourseData course;
    calc::CalcInput input;
    calc::GridModel grid;
    geodesy::ShownResult shown;
};

// Points as "name x y" texts.
QList<calctest::Point> Points(const QStringList& texts)
{
    QList<calctest::Point> points;
    for (const QString& text : texts) {
        // The split is on single spaces and the fields are not checked, so a name must not contain
        // a space and a text needs all three fields.
        const QStringList f = text.split(QLatin1Char(' '));
        points.append({f[0], f[1], f[2]});
    }
    return points;
}

// The length is the distance in nautical miles that 100 plane units stand for. Format 0 takes and
// prints positions as degrees and decimal minutes, format 1 as degrees, minutes and seconds.
void Calculate(Scenario& s, const QStringList& points, const QString& reference, int wind, double lengthNM,
               const QString& lat, const QString& lon, int format)
{
    s.course = calctest::MakeCourse(Points(points));
    s.input = calctest::MakeInput(s.course, reference, wind);
    s.input.lengthNM = geo::Real48::Store(lengthNM);
    s.input.refLatitude = geo::ParsePosition(lat, false, format);
    s.input.refLongitude = geo::ParsePosition(lon, true, format);
    s.input.format = format;
    // The grid must come after all the overrides above, since it is computed from the input as it
    // stands at this call.
    s.grid = calc::CalculateGrid(s.input);
    s.shown = geodesy::ResultFromGrid(s.grid, reference, format);
}

// Reads row k back from its printed texts, so that both solutions start from the same rounded
// position. A last printed digit of 0.001 minute is nearly 2 m of latitude, far more than the
// tolerances used here. An unreadable text aborts the whole run instead of failing one row.
std::array<double, 2> Decoded(const geodesy::ShownResult& shown, qsizetype k)
{
    const std::optional<double> lat = geodsolve::Degrees(shown.latitudes[k]);
    const std::optional<double> lon = geodsolve::Degrees(shown.longitudes[k]);
    if (!lat || !lon)
        qFatal("unreadable grid text %s %s", qPrintable(shown.latitudes[k]), qPrintable(shown.longitudes[k]));
    return {*lat, *lon};
}

// A measurement against GeodSolve's solution of the same problem.
QByteArray Disagreement(const geodesy::MaybeMeasurement& m, const geodsolve::Inverse& expected)
{
    // An empty result means agreement, and any text is the reason for a failure. A missing
    // measurement counts as a failure, so callers that expect none must test for that themselves.
    if (!m)
        return "not measured";
    // The program reads the texts into 6-byte reals (about 1e-10 degrees,
    // a few micrometres); the test reads them into doubles.
    if (std::fabs(m->distanceMetres - expected.distance) > 1e-4)
        return QStringLiteral("%1 m, GeodSolve %2 m")
            .arg(m->distanceMetres, 0, 'f', 6)
            .arg(expected.distance, 0, 'f', 6)
            .toUtf8();
    // Between two identical positions a bearing has no meaning, so the measurement must exist with
    // distance 0 but be marked as undefined. GeodSolve's own bearing for such a pair is ignored.
    if (expected.distance == 0)
        return m->defined ? "a bearing between coincident buoys" : QByteArray();
    // The gap is taken across north: 359.9995 against 0.0003 degrees differs by 0.0008 and passes,
    // where a plain subtraction would give almost 360.
    if (!m->defined || geodsolve::BearingGap(m->trueBearingDeg, expected.bearing) > 1e-3)
        return QStringLiteral("%1 deg, GeodSolve %2 deg")
            .arg(m->trueBearingDeg, 0, 'f', 9)
            .arg(expected.bearing, 0, 'f', 9)
            .toUtf8();
    return {};
}

// True when no cell holds "nan" or "inf". Buoy names are cells too, so a test course must avoid
// names containing those letters in sequence. The header is not searched.
bool HasNoNumberText(const geodesy::TextTable& table)
{
    for (const QStringList& row : table.rows)
        for (const QString& cell : row)
            if (cell.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
                cell.contains(QLatin1String("inf"), Qt::CaseInsensitive))
                return false;
    return true;
}

}  // namespace

class TestBearings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. It pins the separator, so
    // that expected cells such as "1.002" do not depend on a setting made elsewhere.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }
    void againstGeodSolve_data();
    void againstGeodSolve();
    void movesPairBuoysByName();
    void tableTexts();
    void positionBeyondThePoleIsNotMeasured();
};

void TestBearings::againstGeodSolve_data()
{
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<int>("wind");
    QTest::addColumn<double>("lengthNM");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<int>("format");
    // Plane y grows downwards: Windward at y 50 lies north of Start at y 150 when the wind is 0.
    // Start comes first in the courses of this table because the test takes row 0 as the
    // reference.
    const QStringList course{"Start 100 150", "Windward 100 50", "Gate 150 150", "Leeward 70 190", "Offset 110 45"};
    QTest::newRow("1 NM course") << course << 237 << 1.0 << "55.40,123 N"
                                 << "009.05,120 E" << 0;
    // Start to Pin and Windward to Top are legs of zero length, and the last point repeats the
    // reference. These rows reach the branch for undefined bearings both in the legs and from the
    // reference.
    QTest::newRow("coincident buoys") << QStringList{"Start 100 150", "Pin 100 150", "Windward 100 50", "Top 100 50",
                                                     "Start 100 150"}
                                      << 0 << 1.0 << "55.40,000 N"
                                      << "009.05,000 E" << 0;
    // With the wind at 90 the Windward buoy lies 2 NM due east, a little over 2 minutes of
    // longitude at this latitude, which carries it past 180 degrees.
    QTest::newRow("course across the 180th meridian, east") << course << 90 << 2.0 << "16.30,000 S"
                                                            << "179.59,000 E" << 0;
    QTest::newRow("course across the 180th meridian, west") << course << 270 << 2.0 << "16.30,000 S"
                                                            << "179.59,500 W" << 0;
    // Close to the pole the meridians crowd together: at 89 degrees one nautical mile east or west
    // spans about 57 minutes of longitude.
    QTest::newRow("reference at 89 north") << course << 315 << 2.0 << "89.00,000 N"
                                           << "000.00,000 E" << 0;
    QTest::newRow("10 NM course") << course << 45 << 10.0 << "43.12,500 N"
                                  << "005.18,250 E" << 0;
    QTest::newRow("seconds format") << course << 180 << 1.5 << "55.40.30,5 N"
                                    << "009.05.07,2 W" << 1;
}

void TestBearings::againstGeodSolve()
{
    // Without the external tool there is nothing to compare with, so the row is reported as
    // skipped and not as failed.
    if (!geodsolve::Available())
        QSKIP(geodsolve::kMissing);
    QFETCH(QStringList, points);
    QFETCH(int, wind);
    QFETCH(double, lengthNM);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(int, format);
    Scenario s;
    Calculate(s, points, QStringLiteral("Start"), wind, lengthNM, lat, lon, format);
    const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(s.input);
    const geodesy::Bearings b = geodesy::MeasureResult(s.shown, nullptr, &polars);

    const qsizetype n = s.shown.names.size();
    QCOMPARE(n, points.size());
    const std::array<double, 2> r = Decoded(s.shown, 0);
    // One batch holds both sets of problems, so GeodSolve is started once for them: first n from
    // the reference to each buoy, then n - 1 legs. Later expected[k] belongs to buoy k and
    // expected[n + k] to leg k; with 5 buoys the legs are entries 5 to 8.
    QList<std::array<double, 4>> problems;
    for (qsizetype k = 0; k < n; ++k) {
        const auto p = Decoded(s.shown, k);
        problems.append({r[0], r[1], p[0], p[1]});
    }
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const auto p = Decoded(s.shown, k), q = Decoded(s.shown, k + 1);
        problems.append({p[0], p[1], q[0], q[1]});
    }
    const QList<geodsolve::Inverse> expected = geodsolve::Inverses(problems);
    // A failed GeodSolve run gives an empty list, so this check also keeps the indexing below
    // within bounds.
    QCOMPARE(expected.size(), problems.size());
    // The meridian rows must really print longitudes beyond 180.
    if (QByteArray(QTest::currentDataTag()).contains("180th")) {
        // If the grid wrapped its longitudes back into the range up to 180, these rows would still
        // pass the comparisons but no longer test the crossing.
        bool beyond = false;
        for (qsizetype k = 0; k < n; ++k)
            beyond = beyond || std::fabs(Decoded(s.shown, k)[1]) > 180;
        QVERIFY2(beyond, qPrintable(s.shown.longitudes.join(QLatin1String(", "))));
    }

    QCOMPARE(b.fromReference.size(), n);
    for (qsizetype k = 0; k < n; ++k) {
        QCOMPARE(b.fromReference[k].name, s.shown.names[k]);
        const QByteArray fault = Disagreement(b.fromReference[k].measurement, expected[k]);
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("from the reference to %1: %2").arg(s.shown.names[k], fault)));
    }
    QCOMPARE(b.legs.size(), n - 1);
    double total = 0;
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const QByteArray fault = Disagreement(b.legs[k].measurement, expected[n + k]);
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("leg %1 to %2: %3").arg(b.legs[k].from, b.legs[k].to, fault)));
        total += expected[n + k].distance;
    }
    QVERIFY(b.legsTotalMetres);
    // The tolerance is wider than for one leg because errors add up: four legs, each allowed 1e-4
    // m, can differ by 4e-4 m in total.
    QVERIFY2(std::fabs(*b.legsTotalMetres - total) < 1e-3, qPrintable(QString::number(*b.legsTotalMetres, 'f', 6)));

    // The flat-earth difference: from the printed reference position, the
    // direct problem with the plane distance times the length and the plane
    // bearing plus the wind (worked out here from the course points), then
    // the distance to the printed position.
    QList<std::array<double, 4>> directs;
    const QStringList ref = points[0].split(QLatin1Char(' '));
    for (qsizetype k = 0; k < n; ++k) {
        const QStringList f = points[k].split(QLatin1Char(' '));
        const double dx = f[1].toDouble() - ref[1].toDouble(), dy = f[2].toDouble() - ref[2].toDouble();
        // The arguments (dx, -dy) make north 0 and east 90. Adding 360 keeps the sum positive for
        // fmod when atan2 is negative. For Gate in the first row, dx 50 and dy 0 give 90, and 90 +
        // 360 + 237 = 687 becomes 327. For the reference itself the angle is arbitrary but the
        // distance is 0.
        const double bearing = std::fmod(std::atan2(dx, -dy) * 180 / M_PI + 360 + wind, 360.0);
        // Dividing by 100 turns plane units into lengths, and 1852 turns nautical miles into
        // metres: 50 units at 1 NM are 926 m.
        directs.append({r[0], r[1], bearing, std::hypot(dx, dy) * lengthNM * 0.01 * 1852});
    }
    const QList<std::array<double, 2>> flatOnEllipsoid = geodsolve::Directs(directs);
    QCOMPARE(flatOnEllipsoid.size(), n);
    QList<std::array<double, 4>> gaps;
    for (qsizetype k = 0; k < n; ++k) {
        const auto p = Decoded(s.shown, k);
        gaps.append({p[0], p[1], flatOnEllipsoid[k][0], flatOnEllipsoid[k][1]});
    }
    const QList<geodsolve::Inverse> gap = geodsolve::Inverses(gaps);
    QCOMPARE(b.differences.size(), n);
    double largest = 0;
    for (qsizetype k = 0; k < n; ++k) {
        QVERIFY(b.differences[k]);
        QVERIFY2(std::fabs(*b.differences[k] - gap[k].distance) < 1e-4,
                 qPrintable(QStringLiteral("%1: %2 m, GeodSolve %3 m")
                                .arg(s.shown.names[k])
                                .arg(*b.differences[k])
                                .arg(gap[k].distance)));
        largest = std::max(largest, gap[k].distance);
    }
    QVERIFY(b.largestDifference);
    QVERIFY(std::fabs(*b.largestDifference - largest) < 1e-4);

    // Both units are built with a variation, so the magnetic column is covered as well. The
    // coincident buoys matter most here, as an undefined bearing must not be printed as a number.
    for (int unit : {0, 1}) {
        QVERIFY(HasNoNumberText(geodesy::FromReferenceTable(b, unit, -3.5, true)));
        QVERIFY(HasNoNumberText(geodesy::LegsTable(b, unit, 2.0)));
    }
}

void TestBearings::movesPairBuoysByName()
{
    if (!geodsolve::Available())
        QSKIP(geodsolve::kMissing);
    // The second result has a new wind, a buoy more and one less; the two
    // buoys named Gate pair up in their order.
    Scenario before, after;
    Calculate(before, {"Start 100 150", "Gate 80 150", "Gate 120 150", "Old 100 50"}, "Start", 0, 1.0, "55.40,000 N",
              "009.05,000 E", 0);
    Calculate(after, {"Start 100 150", "Gate 80 150", "New 100 40", "Gate 120 150"}, "Start", 20, 1.0, "55.40,000 N",
              "009.05,000 E", 0);
    const geodesy::Bearings b = geodesy::MeasureResult(after.shown, &before.shown, nullptr);
    // Old has no row in the new result and New has none in the earlier one, so neither gives a
    // move.
    QCOMPARE(b.moves.size(), 3);
    // The second Gate moved from row 2 to row 3 because New was put in before it. Pairing by row
    // number would compare it with the wrong buoy.
    const QList<std::array<qsizetype, 2>> pairs{{0, 0}, {1, 1}, {2, 3}};  // old row, new row
    QList<std::array<double, 4>> problems;
    for (const auto& [o, k] : pairs) {
        const auto p = Decoded(before.shown, o), q = Decoded(after.shown, k);
        problems.append({p[0], p[1], q[0], q[1]});
    }
    const QList<geodsolve::Inverse> expected = geodsolve::Inverses(problems);
    QCOMPARE(expected.size(), 3);
    const QStringList names{"Start", "Gate", "Gate"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(b.moves[i].name, names[i]);
        const QByteArray fault = Disagreement(b.moves[i].measurement, expected[i]);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("move %1: %2").arg(i).arg(QString::fromUtf8(fault))));
    }
    // The reference stays where it was: no bearing.
    QCOMPARE(geodesy::MovesTable(b, 0, std::nullopt).rows[0], (QStringList{"Start", "-", "0"}));
    // The differences need the flat polars, and the call above passed none.
    QVERIFY(b.differences.isEmpty());
    QVERIFY(!b.largestDifference);

    // The same buoys under a new wind: every row from its own row.
    Scenario turned;
    Calculate(turned, {"Start 100 150", "Gate 80 150", "Gate 120 150", "Old 100 50"}, "Start", 40, 1.0, "55.40,000 N",
              "009.05,000 E", 0);
    const geodesy::Bearings same = geodesy::MeasureResult(turned.shown, &before.shown, nullptr);
    QCOMPARE(same.moves.size(), 4);
    // The list still holds the three pairs of the first comparison, which would shift the results
    // against the rows.
    problems.clear();
    for (qsizetype k = 0; k < 4; ++k) {
        const auto p = Decoded(before.shown, k), q = Decoded(turned.shown, k);
        problems.append({p[0], p[1], q[0], q[1]});
    }
    const QList<geodsolve::Inverse> rowByRow = geodsolve::Inverses(problems);
    QCOMPARE(rowByRow.size(), 4);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(same.moves[k].name, turned.shown.names[k]);
        const QByteArray fault = Disagreement(same.moves[k].measurement, rowByRow[k]);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("move %1: %2").arg(k).arg(QString::fromUtf8(fault))));
    }
}

void TestBearings::tableTexts()
{
    // Start at 55.40,000 N 009.05,000 E; Windward one mile north, the gate
    // half a mile east (printed 09.05,887 E). GeodSolve: 1855.598 m at 0,
    // 930.296 m at 89.994, and 2075.651 m at 153.372 from Windward to the gate.
    Scenario s;
    Calculate(s, {"Start 100 150", "Windward 100 50", "Gate 150 150"}, "Start", 0, 1.0, "55.40,000 N", "009.05,000 E",
              0);
    QCOMPARE(s.shown.latitudes, (QStringList{"55.40,000 N", "55.41,000 N", "55.40,000 N"}));
    const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(s.input);
    const geodesy::Bearings b = geodesy::MeasureResult(s.shown, nullptr, &polars);

    const geodesy::TextTable meters = geodesy::FromReferenceTable(b, 0, std::nullopt, true);
    QCOMPARE(meters.header, (QStringList{"Name of Buoy", "True bearing", "Distance (M)", "Flat-earth difference (M)"}));
    QCOMPARE(meters.rows.size(), 3);
    // The flat-earth column is left out of these comparisons and checked for Start alone, where it
    // must be zero because the flat positions are worked out from that buoy.
    QCOMPARE(meters.rows[0].mid(0, 3), (QStringList{"Start", "-", "0"}));
    QCOMPARE(meters.rows[0][3], QStringLiteral("0.0"));
    QCOMPARE(meters.rows[1].mid(0, 3), (QStringList{"Windward", "0.0", "1856"}));
    QCOMPARE(meters.rows[2].mid(0, 3), (QStringList{"Gate", "90.0", "930"}));

    // Unit 1 shows nautical miles: 1855.598 / 1852 gives 1.002. The variation is subtracted, east
    // being positive, so -3.5 turns 0.0 into 3.5 and 89.994 into 93.494, shown as 93.5.
    const geodesy::TextTable magnetic = geodesy::FromReferenceTable(b, 1, -3.5, false);
    QCOMPARE(magnetic.header, (QStringList{"Name of Buoy", "True bearing", "Magnetic bearing", "Distance (NM)"}));
    QCOMPARE(magnetic.rows[0], (QStringList{"Start", "-", "-", "0.000"}));
    QCOMPARE(magnetic.rows[1], (QStringList{"Windward", "0.0", "3.5", "1.002"}));
    QCOMPARE(magnetic.rows[2], (QStringList{"Gate", "90.0", "93.5", "0.502"}));

    const geodesy::TextTable legs = geodesy::LegsTable(b, 0, 2.0);
    QCOMPARE(legs.header, (QStringList{"From", "To", "True bearing", "Magnetic bearing", "Distance (M)"}));
    QCOMPARE(legs.rows.size(), 3);
    // 0 - 2 is negative and wraps to 358.0.
    QCOMPARE(legs.rows[0], (QStringList{"Start", "Windward", "0.0", "358.0", "1856"}));
    QCOMPARE(legs.rows[1], (QStringList{"Windward", "Gate", "153.4", "151.4", "2076"}));
    // The total is summed before rounding: 1855.598 + 2075.651 = 3931.249 m, shown as 3931. Adding
    // the rounded cells 1856 and 2076 would give 3932.
    QCOMPARE(legs.rows[2], (QStringList{"Total", "", "", "", "3931"}));
    // Along a meridian the bearing is exactly north: a variation of 12.25 E
    // gives 347.75, shown 347.8.
    QCOMPARE(b.legs[0].measurement->trueBearingDeg, 0.0);
    QCOMPARE(geodesy::LegsTable(b, 0, 12.25).rows[0], (QStringList{"Start", "Windward", "0.0", "347.8", "1856"}));

    // Without a variation the magnetic column is gone from the header and the rows alike. The
    // empty cells of the total row keep their tabs, so its distance stays in the fourth column.
    QCOMPARE(geodesy::TabSeparated(geodesy::LegsTable(b, 1, std::nullopt)),
             QStringLiteral("From\tTo\tTrue bearing\tDistance (NM)\n"
                            "Start\tWindward\t0.0\t1.002\n"
                            "Windward\tGate\t153.4\t1.121\n"
                            "Total\t\t\t2.123\n"));
    QVERIFY(geodesy::DifferenceLine(b).startsWith(QLatin1String("flat-earth difference: up to ")));
    QVERIFY(geodesy::DifferenceLine(b).endsWith(QLatin1String(" m")));
    // A default result has no largest difference, and the line shows a dash in its place.
    QCOMPARE(geodesy::DifferenceLine(geodesy::Bearings{}), QStringLiteral("flat-earth difference: up to - m"));
}

void TestBearings::positionBeyondThePoleIsNotMeasured()
{
    // A reference at 89.59 N with a buoy a mile to the north: the flat
    // calculation writes a latitude beyond the pole.
    Scenario s;
    Calculate(s, {"Start 100 150", "North 100 50", "South 100 250"}, "Start", 0, 1.0, "89.59,500 N", "000.00,000 E", 0);
    // Confirms that the case is really set up: one mile is one minute of latitude here, and
    // 89.59,5 plus 1 minute is printed as 90.00,5.
    QCOMPARE(s.shown.latitudes[1], QStringLiteral("90.00,500 N"));
    const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(s.input);
    const geodesy::Bearings b = geodesy::MeasureResult(s.shown, nullptr, &polars);
    QVERIFY(!b.fromReference[1].measurement);
    QVERIFY(b.fromReference[2].measurement);
    // North is the end of the first leg and the start of the second, so one unusable position
    // removes both. The total is then absent too, not a partial sum.
    QVERIFY(!b.legs[0].measurement && !b.legs[1].measurement);
    QVERIFY(!b.legsTotalMetres);
    QVERIFY(!b.differences[1]);
    // The row stays in the table under the buoy's name, with a dash in each of the four value
    // columns, so rows keep matching the buoys.
    QCOMPARE(geodesy::FromReferenceTable(b, 0, 1.0, true).rows[1], (QStringList{"North", "-", "-", "-", "-"}));
    QCOMPARE(geodesy::LegsTable(b, 0, std::nullopt).rows.last(), (QStringList{"Total", "", "", "-"}));
}

// A QCoreApplication is enough, as no window is opened. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBearings)
#include "tst_bearings.moc"
