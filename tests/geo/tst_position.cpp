// Position texts: parsing with its failure codes, formatting with its
// rounding, truncation and carries, texts read and written back, and the
// grid's texts read back (also beyond the parser's limits, and to the value
// the parser gives).
#include "geotest.h"

#include "geo/position.h"
#include "platform/errors.h"

#include <QTest>

using geo::Extended;
using geo::Real48;

// Tests ParsePosition, FormatPosition, ReadShownPosition and ReadShownDegrees by tables, then sets
// them against each other in loops over thousands of texts: text to value and back through
// FormatPosition, and ReadShownDegrees against ParsePosition. Format 0 is
// degrees.minutes,thousandths of a minute; format 1 is degrees.minutes.seconds,tenths.
// ParsePosition reports a failure inside its result, as a number from 181 to 186, so a result has
// to pass IsPositionFailure before it counts as degrees.
class TestPosition : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void formatDegreesOutOfRange();
    void format0RoundTripIsExact_data();
    void format0RoundTripIsExact();
    void format1RoundTripLosesAtMostOneTenth_data();
    void format1RoundTripLosesAtMostOneTenth();
    void shownTexts_data();
    void shownTexts();
    void shownDegrees_data();
    void shownDegrees();
    void shownDegreesAreTheParsersValue_data();
    void shownDegreesAreTheParsersValue();
};

namespace {
// Values for the longitude argument, which picks the letters (N and S, or E and W) and the degree
// limit, 90 or 180.
constexpr bool kLat = false;
constexpr bool kLon = true;
}  // namespace

void TestPosition::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("degrees");  // the value, when code is 0
    QTest::addColumn<int>("code");        // the failure code, or 0

    auto value = [](const char* name, const char* text, bool lon, int format, double degrees) {
        QTest::newRow(name) << QString::fromLatin1(text) << lon << format << degrees << 0;
    };
    // Failure rows carry 0.0 degrees only to fill the column; parse() does not compare it.
    auto failure = [](const char* name, const char* text, bool lon, int format, int code) {
        QTest::newRow(name) << QString::fromLatin1(text) << lon << format << 0.0 << code;
    };

    // 55 + 40.123 / 60 = 55.66871667. Fewer than three characters after the comma are scaled: 5
    // becomes 500 and 05 becomes 50, which makes 40.5 and 40.05 minutes.
    value("thousandths", "55.40,123 N", kLat, 0, 55.66871667);
    value("one digit of thousandths is hundreds", "55.40,5 N", kLat, 0, 55.675);
    value("two digits of thousandths are tens", "55.40,05 N", kLat, 0, 55.6675);
    value("three digits", "55.40,005 N", kLat, 0, 55.66675);
    value("four characters not scaled", "55.40,0005 N", kLat, 0, 55.66675);
    // +5 has two characters, so it is scaled by 10 to 50 and reads like 05.
    value("sign counts in the length", "55.40,+5 N", kLat, 0, 55.6675);
    value("west is negative", "9.5,12 W", kLon, 0, -9.085333333);
    value("south is negative", "55.40,123 S", kLat, 0, -55.66871667);
    value("one-digit degrees", "5.00,000 E", kLon, 0, 5);
    value("three-digit degrees with zeros", "005.00,000 E", kLon, 0, 5);
    value("longitude near 180", "179.59,999 W", kLon, 0, -179.9999833);
    // The sign belongs to the degrees alone: -5 + 30 / 60 = -4.5, and S then negates the sum.
    value("negative degrees pass and add", "-5.30,000 N", kLat, 0, -4.5);
    value("negative degrees with south", "-5.30,000 S", kLat, 0, 4.5);
    value("leading space", " 55.40,123 N", kLat, 0, 55.66871667);
    // The degree limit works upwards only; -200 lies below the codes and stays a value.
    value("below -180 is no failure", "-200.00,000 E", kLon, 0, -200);
    value("seconds and tenths", "55.40.30,5 N", kLat, 1, 55.67513889);
    // 25 counts as 25 tenths, so the seconds are 30 + 2.5 = 32.5.
    value("tenths not scaled", "55.40.30,25 N", kLat, 1, 55.67569444);
    value("format 2 reads as format 1", "55.40.30,5 N", kLat, 2, 55.67513889);
    value("format 1 west", "9.05.07,2 W", kLon, 1, -9.085333333);

    // 61000 thousandths are 61 minutes, and 179 + (59 + 61) / 60 = 181, the same number as the
    // code for a text that cannot be read.
    failure("overlong thousandths reach exactly 181", "179.59,61000 E", kLon, 0, 181);
    // 182 and 183 stand for a wrong ending on a latitude and on a longitude, 184 for the degrees,
    // 185 for the minutes, 186 for the seconds, and 181 for a text whose parts cannot be read.
    failure("two spaces before the letter", "55.40,123  N", kLat, 0, 182);
    failure("space after the letter", "55.40,123 N ", kLat, 0, 182);
    failure("small letter", "55.40,123 n", kLat, 0, 182);
    failure("longitude letter on a latitude", "55.40,123 E", kLat, 0, 182);
    failure("latitude letter on a longitude", "55.40,123 N", kLon, 0, 183);
    failure("format 1 bad letter", "55.40.30,5 X", kLat, 1, 182);
    failure("no space", "55.40,123N", kLat, 0, 181);
    failure("comma for point", "55,40,123 N", kLat, 0, 181);
    failure("space after the comma: empty thousandths", "55.40, 5 N", kLat, 0, 181);
    failure("letter in thousandths", "55.40,1a3 N", kLat, 0, 181);
    failure("trailing space in degrees", "55 .40,123 N", kLat, 0, 181);
    failure("empty text", "", kLat, 0, 181);
    failure("empty tenths", "55.40.30, N", kLat, 1, 181);
    failure("degrees too large for 32 bits", "99999999999.40,123 N", kLat, 0, 181);
    // The limits exclude their end: 89 and 179 are the largest whole degrees that pass.
    failure("latitude degrees 90", "90.00,000 N", kLat, 0, 184);
    failure("latitude degrees 89 is fine, longitude 180 is not", "180.00,000 E", kLon, 0, 184);
    failure("minutes 60", "89.60,000 N", kLat, 0, 185);
    failure("seconds 60", "55.40.60,0 N", kLat, 1, 186);
    // The four rows from here hold more than one error, and the part tested first decides the
    // code: degrees, then minutes, then seconds, then the fraction.
    failure("degrees tested before the letter", "95.70,000 X", kLat, 0, 184);
    failure("minutes tested before the thousandths", "55.60,abc N", kLat, 0, 185);
    failure("seconds tested before the tenths", "55.40.60,x N", kLat, 1, 186);
    failure("minutes tested before seconds", "55.61.60,0 N", kLat, 1, 185);
    // The first text has one point too many for the format asked for, the second one too few.
    failure("format 1 text read as format 0", "55.40.30,5 N", kLat, 0, 181);
    failure("format 0 text read as format 1", "55.40,123 N", kLat, 1, 181);
}

void TestPosition::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(double, degrees);
    QFETCH(int, code);

    const Real48 result = geo::ParsePosition(text, longitude, format);
    // Asked before the value is compared, so that a rejected good text is reported as a failure
    // and not as a wrong number of degrees.
    if (code == 0) {
        QVERIFY(!geo::IsPositionFailure(result));
        GEO_COMPARE10(result, degrees);
        return;
    }
    QVERIFY(geo::IsPositionFailure(result));
    // A code is a plain whole number: exponent byte 136, top fraction byte
    // 53 for 181 up to 58 for 186, all other bytes zero.
    const Real48::Bytes bytes{136, 0, 0, 0, 0, static_cast<std::uint8_t>(53 + code - 181)};
    // The leading bit of a code, worth 128, is not stored, which leaves 181 - 128 = 53 for the top
    // byte. Comparing all six bytes also shows a code that picked up a rounding error, which
    // RoundToInt below would hide.
    QCOMPARE(result.ToBytes(), bytes);
    QCOMPARE(geo::RoundToInt(result), code);
}

// Each value is written both ways because the formats treat the rest differently: format 0 rounds
// to the nearest thousandth and may carry, format 1 cuts off after the tenth.
void TestPosition::format_data()
{
    QTest::addColumn<Real48>("value");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("format0");
    QTest::addColumn<QString>("format1");

    auto row = [](const char* name, Real48 value, bool lon, const char* f0, const char* f1) {
        QTest::newRow(name) << value << lon << QString::fromLatin1(f0) << QString::fromLatin1(f1);
    };
    // Takes an Extended so that an expression such as 5.12L / 60 is rounded to Real48 once, at the
    // end.
    auto stored = [](Extended v) { return Real48::Store(v); };

    row("zero latitude", stored(0), kLat, "00.00,000 N", "00.00.00,0 N");
    row("zero longitude", stored(0), kLon, "00.00,000 E", "00.00.00,0 E");
    // The letter comes from the sign of the value, not from the rounded digits, which are all 0
    // here.
    row("tiny negative is south", stored(-0.0000001L), kLat, "00.00,000 S", "00.00.00,0 S");
    row("one-digit degrees", stored(5), kLon, "05.00,000 E", "05.00.00,0 E");
    row("three-digit degrees", stored(100), kLon, "100.00,000 E", "100.00.00,0 E");
    row("west", stored(-45), kLon, "45.00,000 W", "45.00.00,0 W");
    // 40.123 minutes are 40 minutes and 7.38 seconds, cut to 7,3.
    row("as read from 55.40,123 N", geo::ParsePosition(QStringLiteral("55.40,123 N"), kLat, 0), kLat, "55.40,123 N",
        "55.40.07,3 N");
    // 30.5 / 60 = 0.50833 gives 508 thousandths. The stored value lies a hair below 30.5 seconds,
    // so cutting off shows 30,4.
    row("as read from 55.40.30,5 N", geo::ParsePosition(QStringLiteral("55.40.30,5 N"), kLat, 1), kLat, "55.40,508 N",
        "55.40.30,4 N");
    row("-(9 + 5.12/60)", stored(-(9 + 5.12L / 60)), kLon, "09.05,120 W", "09.05.07,2 W");
    // 0.083333333 * 60 = 4.99999998 minutes: format 0 rounds up to 05,000, while format 1 keeps 4
    // minutes and cuts 59.9999988 seconds to 59,9.
    row("a hair below 5 minutes", stored(12.083333333L), kLon, "12.05,000 E", "12.04.59,9 E");
    // 59.9999994 minutes round to 60,000, which has to become 0 minutes and one more degree;
    // without the second carry the text would read 10.60,000.
    row("both carries", stored(10.99999999L), kLat, "11.00,000 N", "10.59.59,9 N");
    row("minutes carry only", stored(10.5 + 0.9999999L / 60), kLat, "10.31,000 N", "10.30.59,9 N");
    row("near 180 west", stored(-179.9999833L), kLon, "179.59,999 W", "179.59.59,9 W");
    // 1 / 960 degree is 62.5 thousandths of a minute and 3 / 960 is 187.5. One goes down to 62 and
    // the other up to 188, so the two rows together rule out rounding halves always up or always
    // down.
    row("tie 62.5 thousandths to even", stored(1.0L / 960), kLat, "00.00,062 N", "00.00.03,7 N");
    row("tie 187.5 thousandths to even", stored(3.0L / 960), kLat, "00.00,188 N", "00.00.11,2 N");
    row("thousandths padded to three digits", stored(1 + 0.007L / 60), kLat, "01.00,007 N", "01.00.00,4 N");
    row("seconds padded to two digits", stored(1 + 5.5L / 3600), kLat, "01.00,092 N", "01.00.05,5 N");
}

void TestPosition::format()
{
    QFETCH(Real48, value);
    QFETCH(bool, longitude);
    QFETCH(QString, format0);
    QFETCH(QString, format1);
    QCOMPARE(geo::FormatPosition(longitude, 0, value), format0);
    QCOMPARE(geo::FormatPosition(longitude, 1, value), format1);
    QCOMPARE(geo::FormatPosition(longitude, 7, value), format1);  // any format but 0 is format 1
}

// 2147483648 is 2^31, one more than the largest signed 32-bit number, and -3e9 lies below the
// smallest. Such degrees must throw, not come out as a wrapped number.
void TestPosition::formatDegreesOutOfRange()
{
    QVERIFY_THROWS_EXCEPTION(plat::MathError, geo::FormatPosition(kLon, 0, Real48::Store(2147483648.0L)));
    QVERIFY_THROWS_EXCEPTION(plat::MathError, geo::FormatPosition(kLat, 1, Real48::Store(-3e9L)));
}

void TestPosition::format0RoundTripIsExact_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("letter");
    QTest::newRow("equator north") << 0 << kLat << QStringLiteral("N");
    QTest::newRow("55 south") << 55 << kLat << QStringLiteral("S");
    QTest::newRow("89 north") << 89 << kLat << QStringLiteral("N");
    QTest::newRow("9 west") << 9 << kLon << QStringLiteral("W");
    QTest::newRow("179 east") << 179 << kLon << QStringLiteral("E");
}

// Goes through all 60 * 1000 texts of one degree for each row. Rounding to the nearest thousandth
// undoes the small error of storing; cutting off could show one thousandth less.
void TestPosition::format0RoundTripIsExact()
{
    QFETCH(int, degrees);
    QFETCH(bool, longitude);
    QFETCH(QString, letter);
    // Padded to two digits like the output of FormatPosition, since the texts are compared
    // character by character: 9 gives 09.
    const QString prefix = QStringLiteral("%1.").arg(degrees, 2, 10, QLatin1Char('0'));
    for (int minutes = 0; minutes < 60; ++minutes) {
        for (int thousandths = 0; thousandths < 1000; ++thousandths) {
            const QString text = prefix +
                                 QStringLiteral("%1,%2 ")
                                     .arg(minutes, 2, 10, QLatin1Char('0'))
                                     .arg(thousandths, 3, 10, QLatin1Char('0')) +
                                 letter;
            const QString back = geo::FormatPosition(longitude, 0, geo::ParsePosition(text, longitude, 0));
            if (back != text)
                QFAIL(qPrintable(text + QStringLiteral(" came back as ") + back));
        }
    }
}

// Shares the rows of the format 0 test; the last check of this test applies only to a row with 55
// degrees.
void TestPosition::format1RoundTripLosesAtMostOneTenth_data()
{
    format0RoundTripIsExact_data();
}

void TestPosition::format1RoundTripLosesAtMostOneTenth()
{
    // A format 1 text is stored a hair above or below its value; truncation
    // then shows the same tenth or the one below, never anything else.
    QFETCH(int, degrees);
    QFETCH(bool, longitude);
    QFETCH(QString, letter);
    // Turns a text into a count of tenths of a second, so that 59,9 and the next full minute
    // differ by 1. 55.40.30,5 N gives ((55 * 60 + 40) * 60 + 30) * 10 + 5 = 2004305, and
    // 55.40.30,4 N one less. The letter is dropped here, so the loop compares it separately.
    auto totalTenths = [](const QString& text) {
        const QStringList f =
            text.left(text.indexOf(QLatin1Char(' '))).split(QRegularExpression(QStringLiteral("[.,]")));
        return ((f[0].toLongLong() * 60 + f[1].toLongLong()) * 60 + f[2].toLongLong()) * 10 + f[3].toLongLong();
    };
    int below = 0;
    // Minutes 0, 7 and so on to 56, each with all 600 tenths: 5400 texts a row.
    for (int minutes = 0; minutes < 60; minutes += 7) {
        for (int tenths = 0; tenths < 600; ++tenths) {
            const QString text = QStringLiteral("%1.%2.%3,%4 %5")
                                     .arg(degrees, 2, 10, QLatin1Char('0'))
                                     .arg(minutes, 2, 10, QLatin1Char('0'))
                                     .arg(tenths / 10, 2, 10, QLatin1Char('0'))
                                     .arg(tenths % 10)
                                     .arg(letter);
            const QString back = geo::FormatPosition(longitude, 1, geo::ParsePosition(text, longitude, 1));
            const long long lost = totalTenths(text) - totalTenths(back);
            if ((lost != 0 && lost != 1) || !back.endsWith(letter))
                QFAIL(qPrintable(text + QStringLiteral(" came back as ") + back));
            below += int(lost);
        }
    }
    // Without this the test would also pass if format 1 rounded to the nearest tenth, because then
    // nothing would be lost.
    if (degrees == 55)
        QVERIFY(below > 0);  // the hair below does happen (55.40.30,5 N is one)
}

void TestPosition::shownTexts_data()
{
    // The parts of a text; "" in `parts` for a text that is not a shown text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("parts");  // "format degrees minutes fraction sign"
    QTest::newRow("minutes") << "55.40,123 N" << kLat << "0 55 40 123 +";
    QTest::newRow("seconds") << "55.40.30,5 S" << kLat << "1 55 40 30.5 -";
    QTest::newRow("longitude west") << "009.05,120 W" << kLon << "0 9 5 120 -";
    QTest::newRow("one degree digit") << "5.40,123 N" << kLat << "0 5 40 123 +";
    // The largest signed 32-bit number is still read as degrees.
    QTest::newRow("ten degree digits") << "2147483647.59,999 E" << kLon << "0 2147483647 59 999 +";
    // Degrees have no geographic limit in ReadShownPosition; the poles are tested by
    // ReadShownDegrees. Minutes and seconds do have to stay below 60, as rows further down show.
    QTest::newRow("beyond the pole") << "91.00.00,0 N" << kLat << "1 91 0 0.0 +";
    QTest::newRow("eleven degree digits") << "12345678901.00,000 E" << kLon << "";
    QTest::newRow("latitude letter on a longitude") << "09.05,120 N" << kLon << "";
    QTest::newRow("longitude letter on a latitude") << "55.40,123 E" << kLat << "";
    QTest::newRow("small letter") << "55.40,123 n" << kLat << "";
    // Stricter than ParsePosition, which scales short thousandths and takes a leading space: after
    // the degrees a shown text has fixed widths, and it has no sign or outer space.
    QTest::newRow("two thousandths digits") << "55.40,12 N" << kLat << "";
    QTest::newRow("one minutes digit") << "55.4,123 N" << kLat << "";
    QTest::newRow("two tenths digits") << "55.40.30,25 N" << kLat << "";
    QTest::newRow("minutes above 59") << "55.60,000 N" << kLat << "";
    QTest::newRow("seconds above 59") << "55.40.60,0 N" << kLat << "";
    QTest::newRow("sign") << "+55.40,123 N" << kLat << "";
    QTest::newRow("leading space") << " 55.40,123 N" << kLat << "";
    QTest::newRow("trailing space") << "55.40,123 N " << kLat << "";
    QTest::newRow("no letter") << "55.40,123 " << kLat << "";
    QTest::newRow("empty") << "" << kLat << "";
}

void TestPosition::shownTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(QString, parts);
    const std::optional<geo::ShownPosition> p = geo::ReadShownPosition(text, longitude);
    // Stays empty when nothing was read, which matches the empty parts of the rejected rows.
    QString got;
    if (p)
        got = QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(p->format)
                  .arg(p->degrees)
                  .arg(p->minutes)
                  .arg(p->format == 0 ? QString::number(p->thousandths)
                                      : QStringLiteral("%1.%2").arg(p->seconds).arg(p->tenths))
                  .arg(p->negative ? '-' : '+');
    QCOMPARE(got, parts);
}

void TestPosition::shownDegrees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("degrees");
    QTest::newRow("latitude") << "55.40,123 N" << kLat << 0 << true << 55 + 40.123 / 60;
    QTest::newRow("longitude west") << "09.05,120 W" << kLon << 0 << true << -(9 + 5.12 / 60);
    QTest::newRow("seconds") << "55.40.30,5 N" << kLat << 1 << true << 55 + 40 / 60.0 + 30.5 / 3600;
    // 180 + 4.8 / 60 = 180.08. ParsePosition answers 184 from 180 degrees on, while this reader
    // takes longitudes up to just below 360.
    QTest::newRow("unwrapped east of 180") << "180.04,800 E" << kLon << 0 << true << 180.08;
    QTest::newRow("unwrapped west of 180") << "180.04,800 W" << kLon << 0 << true << -180.08;
    QTest::newRow("unwrapped, seconds") << "181.00.36,0 E" << kLon << 1 << true << 181.01;
    QTest::newRow("just below a turn") << "359.59,999 W" << kLon << 0 << true << -(359 + 59.999 / 60);
    QTest::newRow("a turn or more") << "360.00,000 E" << kLon << 0 << false << 0.0;
    // The pole itself is allowed; one thousandth of a minute beyond it is not.
    QTest::newRow("the north pole") << "90.00,000 N" << kLat << 0 << true << 90.0;
    QTest::newRow("the south pole, seconds") << "90.00.00,0 S" << kLat << 1 << true << -90.0;
    QTest::newRow("beyond the north pole") << "90.00,001 N" << kLat << 0 << false << 0.0;
    QTest::newRow("beyond the south pole") << "90.10,000 S" << kLat << 0 << false << 0.0;
    QTest::newRow("far beyond a pole") << "185.00,000 N" << kLat << 0 << false << 0.0;
    // The text is well formed, but its own format has to equal the one asked for.
    QTest::newRow("other format") << "55.40,123 N" << kLat << 1 << false << 0.0;
    QTest::newRow("not a shown text") << "55.4,123 N" << kLat << 0 << false << 0.0;
}

void TestPosition::shownDegrees()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(bool, readable);
    QFETCH(double, degrees);
    const std::optional<double> value = geo::ReadShownDegrees(text, longitude, format);
    QCOMPARE(value.has_value(), readable);
    if (readable)
        QVERIFY2(std::fabs(*value - degrees) < 1e-9, qPrintable(QString::number(*value, 'f', 12)));
}

void TestPosition::shownDegreesAreTheParsersValue_data()
{
    // Every minute and thousandth (or second and tenth) of the given degrees,
    // in both hemispheres.
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<QList<int>>("degrees");
    // Degrees stop at 89 and 179 because ParsePosition fails above them, which would leave no
    // value to compare.
    QTest::newRow("latitudes, minutes") << kLat << 0 << QList<int>{0, 1, 9, 43, 55, 89};
    QTest::newRow("longitudes, minutes") << kLon << 0 << QList<int>{0, 9, 100, 179};
    QTest::newRow("latitudes, seconds") << kLat << 1 << QList<int>{0, 55, 89};
    QTest::newRow("longitudes, seconds") << kLon << 1 << QList<int>{9, 179};
}

void TestPosition::shownDegreesAreTheParsersValue()
{
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(QList<int>, degrees);
    QStringList texts;
    // east and west hold the positive and the negative ending, which for latitudes are N and S.
    const QString east = longitude ? QStringLiteral(" E") : QStringLiteral(" N");
    const QString west = longitude ? QStringLiteral(" W") : QStringLiteral(" S");
    for (const int d : std::as_const(degrees)) {
        for (int minutes = 0; minutes < 60; ++minutes) {
            const QString head = QStringLiteral("%1.%2")
                                     .arg(d, longitude ? 3 : 2, 10, QLatin1Char('0'))
                                     .arg(minutes, 2, 10, QLatin1Char('0'));
            if (format == 0) {
                // Even degrees take all 1000 thousandths, odd ones every seventh from 0 to 994,
                // which makes 143.
                for (int thousandths = 0; thousandths < 1000; thousandths += d % 2 ? 7 : 1) {
                    const QString text = head + QStringLiteral(",%1").arg(thousandths, 3, 10, QLatin1Char('0'));
                    texts << text + east << text + west;
                }
            } else {
                for (int seconds = 0; seconds < 60; ++seconds)
                    for (int tenths = 0; tenths < 10; ++tenths) {
                        const QString text =
                            head + QStringLiteral(".%1,%2").arg(seconds, 2, 10, QLatin1Char('0')).arg(tenths);
                        texts << text + east << text + west;
                    }
            }
        }
    }
    for (const QString& text : std::as_const(texts)) {
        const Real48 parsed = geo::ParsePosition(text, longitude, format);
        QVERIFY2(!geo::IsPositionFailure(parsed), qPrintable(text));
        const std::optional<double> read = geo::ReadShownDegrees(text, longitude, format);
        // Exact equality is meant: six bytes hold fewer bits than the 53 of a double's
        // significand, so the cast loses nothing. read is tested first because an empty optional
        // may not be dereferenced.
        QVERIFY2(read && *read == static_cast<double>(static_cast<Extended>(parsed)), qPrintable(text));
    }
}

// The generated main() takes slot and row names as arguments, so shownDegrees:latitude runs that
// single row without the long loops.
QTEST_GUILESS_MAIN(TestPosition)
#include "tst_position.moc"
