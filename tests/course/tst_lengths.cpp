// Length choices: the offered lengths in meters and nautical miles, to the
// character, and a typed length carried into the other unit and kept inside
// the offered range.
#include "course/lengths.h"
#include "geo/real48.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QtTest>

namespace {

// A course header with the given lengths (lines 3 to 5); the other lines do
// not matter here.
QStringList Header(const QString& lengthMin, const QString& lengthStep, const QString& lengthMax)
{
    return {"Test course", "0", "1", lengthMin, lengthStep, lengthMax, "0", "0", "0", "0", "0", "0", "100", "2", "0"};
}

}  // namespace

// Qt Test runs the private slots; a slot ending in _data fills the table for the slot of the same
// name, which then runs once per row.
class TestLengths : public QObject {
    Q_OBJECT

private slots:
    // The separator is set without an object, so it outlives a single test. Setting it before and
    // after each run, data rows included, keeps the comma of commaSeparator() from leaking out,
    // even when a failed check leaves that test early.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }
    void cleanup() { plat::SetDecimalSeparator(QLatin1Char('.')); }

    void items_data();
    void items();
    void nauticalMileItem_data();
    void nauticalMileItem();
    void itemsRefuseBadHeaderLines();
    void carry_data();
    void carry();
    void carryRefusesTextThatIsNotANumber();
    void commaSeparator();
    void lengthToNM();
    void labelCaption();
};

void TestLengths::items_data()
{
    // The column names and types must match the QFETCH calls in items(), which look them up by
    // name at run time.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("500 to 2000 by 250 in meters")
        << Header("500", "250", "2000") << 0 << QStringList{"500", "750", "1000", "1250", "1500", "1750", "2000"};
    // The quotients are cut to 5 characters, not rounded: 500 / 1852 is 0.26997, which gives 0.269
    // and not 0.270.
    QTest::newRow("500 to 2000 by 250 in nautical miles")
        << Header("500", "250", "2000") << 1
        << QStringList{"0.269", "0.404", "0.539", "0.674", "0.809", "0.944", "1.079"};
    QTest::newRow("any unit but 0 is nautical miles")
        << Header("500", "250", "750") << 7 << QStringList{"0.269", "0.404"};
    // The longest length is a limit, not an item of its own: 1700 + 400 is 2100, past 2000, so the
    // list ends at 1700.
    QTest::newRow("2000 never reached by steps of 400")
        << Header("500", "400", "2000") << 0 << QStringList{"500", "900", "1300", "1700"};
    QTest::newRow("steps of 400 in nautical miles")
        << Header("500", "400", "2000") << 1 << QStringList{"0.269", "0.485", "0.701", "0.917"};
    QTest::newRow("shortest equal to longest") << Header("1852", "100", "1852") << 0 << QStringList{"1852"};
    QTest::newRow("shortest equal to longest in nautical miles")
        << Header("1852", "100", "1852") << 1 << QStringList{"1"};
    QTest::newRow("shortest above longest offers nothing") << Header("3000", "100", "2000") << 0 << QStringList{};
    QTest::newRow("step 0 offers nothing instead of looping") << Header("500", "0", "2000") << 0 << QStringList{};
    QTest::newRow("step below 0 offers nothing") << Header("500", "-1", "2000") << 1 << QStringList{};
    // The next value, 2147483700, does not fit an int.
    QTest::newRow("longest length at the top of int")
        << Header("2147483600", "100", "2147483647") << 0 << QStringList{"2147483600"};
    // The minus sign takes one of the 5 characters, so -0.26997 becomes "-0.26" while its positive
    // twin keeps three decimals. Zero is written without decimals.
    QTest::newRow("negative lengths") << Header("-500", "500", "500") << 1 << QStringList{"-0.26", "0", "0.269"};
}

void TestLengths::items()
{
    QFETCH(QStringList, header);
    QFETCH(int, unit);
    QFETCH(QStringList, items);
    QCOMPARE(course::LengthItems(header, unit), items);
}

void TestLengths::nauticalMileItem_data()
{
    QTest::addColumn<QString>("meters");
    QTest::addColumn<QString>("item");

    // Stored as a Real48 before it is written: 1852 m gives exactly "1".
    QTest::newRow("500") << "500"
                         << "0.269";
    QTest::newRow("1852") << "1852"
                          << "1";
    QTest::newRow("2000") << "2000"
                          << "1.079";
    QTest::newRow("2778") << "2778"
                          << "1.5";
    // The decimals give way as the whole part grows: 10.799 is cut to "10.79", again 5 characters
    // with the point counted.
    QTest::newRow("20000") << "20000"
                           << "10.79";
    QTest::newRow("100000") << "100000"
                            << "53.99";
    QTest::newRow("0") << "0"
                       << "0";
    // 1 / 1852 is about 0.00054, so only zeros are left after the cut.
    QTest::newRow("1 m is still written without exponent") << "1"
                                                           << "0.000";
    // A cut to 5 characters would show "10799", a tenth of the length.
    QTest::newRow("whole part longer than 5 characters is kept") << "200000000"
                                                                 << "107991";
}

void TestLengths::nauticalMileItem()
{
    QFETCH(QString, meters);
    QFETCH(QString, item);
    // With the shortest length equal to the longest, the list holds just the value under test; the
    // step of 1 only has to be above 0, or the list would be empty.
    QCOMPARE(course::LengthItems(Header(meters, "1", meters), 1), QStringList{item});
}

void TestLengths::itemsRefuseBadHeaderLines()
{
    QVERIFY_THROWS_EXCEPTION(plat::ConvertError, course::LengthItems(Header("500", "250", "2 000"), 0));
    // The header lengths are read as whole numbers even when the items are wanted in nautical
    // miles, so "500.0" is refused.
    QVERIFY_THROWS_EXCEPTION(plat::ConvertError, course::LengthItems(Header("500.0", "250", "2000"), 1));
    QVERIFY_THROWS_EXCEPTION(plat::ListError, course::LengthItems(QStringList{"title", "0", "1", "500"}, 0));
}

void TestLengths::carry_data()
{
    // The unit column is the one carried to; oldText is in the other unit. With unit 1 the text is
    // therefore meters, with unit 0 nautical miles.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");

    const QStringList course = Header("500", "250", "2000");
    // Empty text is not taken as 0, which lies below the range and would come back as "500".
    QTest::newRow("empty text stays empty in meters") << course << "" << 0 << "";
    QTest::newRow("empty text stays empty in nautical miles") << course << "" << 1 << "";
    // Meters to nautical miles: 400 m is 0.215, below the first item.
    QTest::newRow("400 m below the range gives the first item") << course << "400" << 1 << "0.269";
    QTest::newRow("1000 m inside the range") << course << "1000" << 1 << "0.539";
    // 1000.9 / 1852 is 0.5404, cut to 0.540. Dropping the fraction of the meters first would give
    // 0.539, as in the row above.
    QTest::newRow("1000.9 m is cut, not rounded") << course << "1000.9" << 1 << "0.540";
    QTest::newRow("500 m is the first item") << course << "500" << 1 << "0.269";
    QTest::newRow("2000 m is the last item") << course << "2000" << 1 << "1.079";
    QTest::newRow("3000 m above the range gives the last item") << course << "3000" << 1 << "1.079";
    // Nautical miles to meters.
    QTest::newRow("0.2 NM is 370 m, below the range: 500") << course << "0.2" << 0 << "500";
    // 0.539 * 1852 is 998.2. The result is not moved to the nearest item, 1000, so carrying 1000 m
    // to nautical miles and back loses 2 m.
    QTest::newRow("0.539 NM is 998 m, inside the range") << course << "0.539" << 0 << "998";
    QTest::newRow("1.079 NM is 1998 m") << course << "1.079" << 0 << "1998";
    QTest::newRow("5 NM above the range gives 2000") << course << "5" << 0 << "2000";
    QTest::newRow("0.5 NM is 926 m") << course << "0.5" << 0 << "926";
    // 0.125 NM is 231.5 m and 0.375 NM is 694.5 m exactly.
    const QStringList wide = Header("0", "1", "2000");
    // The range starts at 0 here because a shortest length of 500 would replace 232 and hide the
    // rounding. Both inputs are exact in binary, so the products are true ties.
    QTest::newRow("231.5 m rounds to the even 232") << wide << "0.125" << 0 << "232";
    QTest::newRow("694.5 m rounds to the even 694") << wide << "0.375" << 0 << "694";
    // 1e10 NM is 1.852e13 m, far above the largest int, 2147483647; it must still end at the upper
    // limit instead of wrapping to some other value.
    QTest::newRow("a length beyond the int range ends at the last item") << course << "1e10" << 0 << "2000";
    QTest::newRow("a length far below the int range ends at the first item") << course << "-1e10" << 0 << "500";
    // 0.01 m is 5.4E-6 NM: cut to 5 characters the exponent form would read 5.399.
    QTest::newRow("a tiny meter length keeps its magnitude") << Header("0", "250", "20000") << "0.01" << 1 << "0.000";
    // The sign uses one character, leaving "-0.00". The range starts at -500 m, or -0.26 NM, so
    // the value lies inside it and is not replaced.
    QTest::newRow("a tiny negative meter length keeps its magnitude")
        << Header("-500", "250", "20000") << "-0.01" << 1 << "-0.00";
    // 200000000 m is 107991 NM, beyond the last item of 99882 NM; "10799"
    // would lie inside the range.
    QTest::newRow("a long meter length keeps its whole part")
        << Header("500", "18500", "185000000") << "200000000" << 1 << "99882";
}

void TestLengths::carry()
{
    QFETCH(QStringList, header);
    QFETCH(QString, oldText);
    QFETCH(int, unit);
    QFETCH(QString, text);
    // The range comes from the items, so they must be made for the same unit the text is carried
    // to.
    QCOMPARE(course::CarryLengthText(oldText, unit, course::LengthItems(header, unit)), text);
}

void TestLengths::carryRefusesTextThatIsNotANumber()
{
    const QStringList header = Header("500", "250", "2000");
    QVERIFY_THROWS_EXCEPTION(plat::ConvertError, course::CarryLengthText("1km", 0, course::LengthItems(header, 0)));
    // The separator is a point here, so a comma is refused; commaSeparator() checks the reverse.
    QVERIFY_THROWS_EXCEPTION(plat::ConvertError, course::CarryLengthText("0,5", 1, course::LengthItems(header, 1)));
}

void TestLengths::commaSeparator()
{
    plat::SetDecimalSeparator(QLatin1Char(','));
    const QStringList header = Header("500", "250", "2000");
    const QStringList nm = course::LengthItems(header, 1);
    QCOMPARE(nm, (QStringList{"0,269", "0,404", "0,539", "0,674", "0,809", "0,944", "1,079"}));
    QCOMPARE(course::LengthItems(Header("2778", "1", "2778"), 1), QStringList{"1,5"});
    // Both the items and the result use the comma, so the range check has to read the items with
    // the same separator they were written with.
    QCOMPARE(course::CarryLengthText("1000", 1, nm), QStringLiteral("0,539"));
    QCOMPARE(course::CarryLengthText("0,539", 0, course::LengthItems(header, 0)), QStringLiteral("998"));
    QCOMPARE(course::CarryLengthText("0,01", 1, course::LengthItems(Header("0", "250", "2000"), 1)),
             QStringLiteral("0,000"));
    QVERIFY_THROWS_EXCEPTION(plat::ConvertError, course::CarryLengthText("0.539", 0, course::LengthItems(header, 0)));
}

void TestLengths::lengthToNM()
{
    QCOMPARE(static_cast<geo::Extended>(course::LengthToNM(1852, 0)), 1.0L);
    QCOMPARE(static_cast<geo::Extended>(course::LengthToNM(2778, 0)), 1.5L);
    // Comparing bytes demands the same stored bits. The expected value multiplies by the
    // reciprocal of 1852, as dividing could round differently.
    QCOMPARE(course::LengthToNM(1000, 0).ToBytes(), geo::Real48::Store(1000.0L * (1.0L / 1852.0L)).ToBytes());
    QCOMPARE(course::LengthToNM(1.5L, 1).ToBytes(), geo::Real48::Store(1.5L).ToBytes());
    // 0.1 has no exact binary form, so the expected value goes through the same Real48 rounding; a
    // comparison with 0.1L itself would fail.
    QCOMPARE(course::LengthToNM(0.1L, 1).ToBytes(), geo::Real48::Store(0.1L).ToBytes());
}

void TestLengths::labelCaption()
{
    QCOMPARE(course::LengthLabelCaption(0), QStringLiteral("Length (M)"));
    QCOMPARE(course::LengthLabelCaption(1), QStringLiteral("Length (NM)"));
}

// The generated main makes a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLengths)
#include "tst_lengths.moc"
