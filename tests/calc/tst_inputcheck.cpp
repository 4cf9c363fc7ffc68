// The input checks: colours, messages and stored values for wind, the
// choices, length and positions, the judgement of a whole input set, and the
// magnetic variation with its text and field checks.
#include "calc/inputcheck.h"
#include "calctest.h"
#include "course/lengths.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QTest>

#include <cmath>

// Registers both enums with Qt's meta-type system, which lets them travel as column values from
// addColumn to QFETCH. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(calc::Validity)
Q_DECLARE_METATYPE(calc::VariationRead)

namespace {

// The length checks take their bounds from such a list, whose first and last items are the
// smallest and largest length.
const QStringList kMeters = {"500", "750", "1000", "1250", "1500", "1750", "2000"};
// The lengths of kMeters divided by 1852 and cut, not rounded, to three decimals: 500 / 1852 =
// 0.26998 gives 0.269, and 2000 / 1852 = 1.0799 gives 1.079.
const QStringList kMiles = {"0.269", "0.404", "0.539", "0.674", "0.809", "0.944", "1.079"};

// Compares the stored bytes, so a result passes only when it is the identical Real48. There is no
// tolerance for a value that took another route through floating point.
bool Same(geo::Real48 a, geo::Real48 b)
{
    return a.ToBytes() == b.ToBytes();
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot once per row when a partner with the
// suffix _data exists. A new check therefore needs both slots, and the names fetched must match
// the columns added.
class TestInputCheck : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The separator is shared by the whole process, and
    // variationWithCommaSeparator leaves it at a comma; without this reset the "3.5 W" rows of
    // variationChecks would then be unreadable.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }

    void wind_data();
    void wind();
    void lengthTyping_data();
    void lengthTyping();
    void lengthOnLeaving_data();
    void lengthOnLeaving();
    void positionTyping_data();
    void positionTyping();
    void positionMessages_data();
    void positionMessages();
    void choice_data();
    void choice();
    void inputSet_data();
    void inputSet();
    void inputSetAccepted();
    void variation_data();
    void variation();
    void variationWithCommaSeparator();
    void variationChecks_data();
    void variationChecks();
};

// Two colours are expected for each text, because a check may judge the same text more mildly
// while it is typed. A number outside the range is Silver during typing and turns Red on leaving;
// a text that is no number is Red at both times.
void TestInputCheck::wind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<calc::Validity>("typing");
    QTest::addColumn<calc::Validity>("leaving");
    QTest::addColumn<QString>("message");

    using V = calc::Validity;
    const QString notNumber = QStringLiteral("Must be a number between 0 and 360");
    const QString outside = QStringLiteral("Must be between 0 and 360 degress");
    QTest::newRow("empty") << "" << V::Normal << V::Normal << "";
    QTest::newRow("0") << "0" << V::Normal << V::Normal << "";
    QTest::newRow("360") << "360" << V::Normal << V::Normal << "";
    // Blanks and a plus sign are accepted in front of the number, while the "90 " row shows that a
    // blank behind it is not.
    QTest::newRow("leading space and sign") << " +90" << V::Normal << V::Normal << "";
    QTest::newRow("361") << "361" << V::Silver << V::Red << outside;
    QTest::newRow("-1") << "-1" << V::Silver << V::Red << outside;
    QTest::newRow("1a") << "1a" << V::Red << V::Red << notNumber;
    QTest::newRow("trailing space") << "90 " << V::Red << V::Red << notNumber;
    // Read as hexadecimal this would be 16, well inside the range, so only a refusal of the
    // notation itself gives Red here.
    QTest::newRow("hexadecimal is not accepted") << "$10" << V::Red << V::Red << notNumber;
    // 4294967296 is 2^32 and would wrap to 0, a valid wind, in 32 bits. The text must count as no
    // number at all, hence Red while typing and not the Silver of a range fault.
    QTest::newRow("beyond 32 bits") << "4294967296" << V::Red << V::Red << notNumber;
}

void TestInputCheck::wind()
{
    QFETCH(QString, text);
    QFETCH(calc::Validity, typing);
    QFETCH(calc::Validity, leaving);
    QFETCH(QString, message);

    QCOMPARE(calc::WindTyping(text), typing);
    const calc::LeaveCheck check = calc::WindLeave(text);
    QCOMPARE(check.colour, leaving);
    QCOMPARE(check.message, message);
    // An empty text is Normal as well but holds no number to compare, so the value is read only
    // from accepted, non-empty texts. " +90" must come out as 90 from both calls.
    if (leaving == calc::Validity::Normal && !text.isEmpty())
        QCOMPARE(calc::WindValue(text), plat::StrToInt(text));
}

// Silver marks a readable length outside the list's bounds, Red a text or a list that gives no
// number to compare.
void TestInputCheck::lengthTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<calc::Validity>("colour");

    using V = calc::Validity;
    QTest::newRow("empty") << "" << kMeters << V::Normal;
    QTest::newRow("first item") << "500" << kMeters << V::Normal;
    QTest::newRow("last item") << "2000" << kMeters << V::Normal;
    // 1111 is not in the list and still Normal: the check asks for a value between the bounds, not
    // for one of the items.
    QTest::newRow("between items") << "1111" << kMeters << V::Normal;
    QTest::newRow("below") << "499" << kMeters << V::Silver;
    // Half a metre above the last item. Were the fraction dropped before the comparison, this
    // would pass as 2000.
    QTest::newRow("above") << "2000.5" << kMeters << V::Silver;
    QTest::newRow("not a number") << "1000m" << kMeters << V::Red;
    // The text is a sound number, but an empty list supplies no bounds, and that is treated like
    // an unreadable text.
    QTest::newRow("no items") << "1000" << QStringList() << V::Red;
    QTest::newRow("miles, first item") << "0.269" << kMiles << V::Normal;
    QTest::newRow("miles, last item") << "1.079" << kMiles << V::Normal;
    QTest::newRow("miles, below") << "0.2" << kMiles << V::Silver;
    // init() sets the point as separator, so the comma makes the text unreadable. As 0.5 it would
    // lie inside the range, so Red comes from the separator alone.
    QTest::newRow("miles, comma in a point locale") << "0,5" << kMiles << V::Red;
}

void TestInputCheck::lengthTyping()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(calc::Validity, colour);
    QCOMPARE(calc::LengthTyping(text, items), colour);
}

// A non-empty error column means that both leave functions must throw with that text; the inRange
// value of such a row is never compared.
void TestInputCheck::lengthOnLeaving_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<QString>("error");

    QTest::newRow("first item") << "500" << kMeters << true << "";
    QTest::newRow("last item") << "2000" << kMeters << true << "";
    QTest::newRow("below") << "499" << kMeters << false << "";
    QTest::newRow("above") << "2001" << kMeters << false << "";
    QTest::newRow("not a number") << "x" << kMeters << false << "'x' is not a valid floating point value";
    // The error quotes an empty text and not "1000", so the conversion that fails is that of a
    // bound the empty list cannot supply.
    QTest::newRow("no items") << "1000" << QStringList() << false << "'' is not a valid floating point value";
}

void TestInputCheck::lengthOnLeaving()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(bool, inRange);
    QFETCH(QString, error);

    if (!error.isEmpty()) {
        // A plain try block is used because the text of the exception matters; the throw macro
        // further down tests only its type.
        try {
            calc::LengthInRange(text, items);
            QFAIL("no error");
        } catch (const plat::ConvertError& e) {
            QCOMPARE(e.text(), error);
        }
        // The leave check must let the conversion error out to its caller, not turn it into an
        // ordinary refusal with a message.
        QVERIFY_THROWS_EXCEPTION(plat::ConvertError, calc::LengthLeave(text, items, 0));
        return;
    }
    QCOMPARE(calc::LengthInRange(text, items), inRange);
    // The rows that get this far all use kMeters, which is why the bounds can be written out here.
    // A new row with other items would need its own expected text.
    QCOMPARE(calc::LengthRangeMessage(items), QStringLiteral("Out of Range. Please chose between 500 and 2000"));

    // The leave check stores the length in miles, inside the range or not.
    const calc::LeaveCheck check = calc::LengthLeave(text, items, 0);
    // For "499" the check refuses and carries the range message, yet stored still holds 499
    // converted to miles. A caller must therefore look at Refused() and not take a stored value as
    // a sign of acceptance.
    QCOMPARE(check.Refused(), !inRange);
    QCOMPARE(check.message, inRange ? QString() : calc::LengthRangeMessage(items));
    // In contrast to a refused position, a refused length does not ask for its message ahead of
    // the colour.
    QVERIFY(!check.messageFirst);
    QVERIFY(check.stored.has_value());
    QVERIFY(Same(*check.stored, course::LengthToNM(plat::StrToFloat(text), 0)));
}

// No row expects Red: while a position is typed, whatever cannot be read yet is only Silver, be it
// unfinished, of the wrong hemisphere or in the other format.
void TestInputCheck::positionTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<calc::Validity>("colour");

    using V = calc::Validity;
    QTest::newRow("empty") << "" << false << 0 << V::Normal;
    // The comma in a position belongs to the fixed notation. It is accepted although init() has
    // set the point as the user's decimal separator.
    QTest::newRow("latitude") << "55.40,123 N" << false << 0 << V::Normal;
    QTest::newRow("not yet complete") << "55.40," << false << 0 << V::Silver;
    QTest::newRow("latitude letter in a longitude") << "55.40,123 N" << true << 0 << V::Silver;
    // The same text is Normal in the next row, so the format comes from the argument alone and is
    // not detected from the text.
    QTest::newRow("format 1 text in format 0") << "55.40.30,5 N" << false << 0 << V::Silver;
    QTest::newRow("format 1") << "55.40.30,5 N" << false << 1 << V::Normal;
}

void TestInputCheck::positionTyping()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(calc::Validity, colour);
    QCOMPARE(calc::PositionTyping(text, longitude, format), colour);
}

// Messages from the text through ParsePosition, as the window's leave check
// gets them.
void TestInputCheck::positionMessages_data()
{
    // The row names carry the failure number that ParsePosition returns in place of degrees. 181
    // stands for the format, 182 for an unknown letter, 183 for a letter of the other axis, and
    // 184 to 186 for degrees, minutes and seconds out of range.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");

    // Only the blank before the letter is missing here, and that already counts as a format fault.
    QTest::newRow("181 latitude format 0")
        << "55.40,123N" << false << 0 << "Format: DD.MM,MMM X where X is N(orth) or S(outh)";
    QTest::newRow("181 longitude format 0")
        << "9,05,120 E" << true << 0 << "Format: DD.MM,MMM X where X is E(ast) or W(est)";
    QTest::newRow("181 latitude format 1")
        << "55.40,123 N" << false << 1 << "Format: DD.MM.SS,S X where X is N(orth) or S(outh)";
    // ParsePosition treats an empty text as a format fault, whereas PositionTyping calls it
    // Normal. The test below therefore stops before the leave check for this row.
    QTest::newRow("181 longitude format 1") << "" << true << 1 << "Format: DD.MM.SS,S X where X is E(ast) or W(est)";
    QTest::newRow("182") << "55.40,123 X" << false << 0 << "Please specify N for North or S for South";
    QTest::newRow("183") << "55.40,123 N" << true << 0 << "Please specify E for East or W for West";
    // The degree limits themselves are refused: 90 for a latitude and, in the next row, 180 for a
    // longitude, even with zero minutes.
    QTest::newRow("184 latitude") << "90.00,000 N" << false << 0 << "Degress are out of range";
    QTest::newRow("184 longitude") << "180.00,000 E" << true << 0 << "Degress are out of range";
    // Minutes have to stay below 60; the seconds of format 1 follow the same rule in the next row.
    QTest::newRow("185") << "89.60,000 N" << false << 0 << "Minutes are out of range";
    QTest::newRow("186") << "55.40.60,0 N" << false << 1 << "Seconds are out of range";
    // The digits after the comma count as thousandths, however many there are: 61000 gives 61
    // minutes, 59 + 61 = 120 minutes are 2 degrees, and 179 + 2 = 181. The result coincides with
    // the format failure and gets its message.
    QTest::newRow("exactly 181 from an overlong fraction")
        << "179.59,61000 E" << true << 0 << "Format: DD.MM,MMM X where X is E(ast) or W(est)";
    // Here 999999 thousandths are 999.999 minutes; with the 59 that makes about 17.65 degrees, so
    // the result is near 196.65. It lies above the last failure number and still has to count as a
    // failure, with the format message.
    QTest::newRow("above 186 from an overlong fraction")
        << "179.59,999999 E" << true << 0 << "Format: DD.MM,MMM X where X is E(ast) or W(est)";
}

void TestInputCheck::positionMessages()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(QString, message);

    const geo::Real48 value = geo::ParsePosition(text, longitude, format);
    QVERIFY(geo::IsPositionFailure(value));
    // The failure travels inside the position value itself, so it is rounded to a whole number
    // before the message is looked up.
    QCOMPARE(calc::PositionMessage(geo::RoundToInt(value), longitude, format), message);

    // The leave check of a non-empty text: the failure code is stored, the
    // message comes before the red.
    if (text.isEmpty())
        return;
    const calc::LeaveCheck check = calc::PositionLeave(text, longitude, format);
    QCOMPARE(check.colour, calc::Validity::Red);
    QCOMPARE(check.message, message);
    QVERIFY(check.messageFirst);
    QVERIFY(check.stored.has_value());
    // Since the failure value is what gets stored, code that reads a stored position has to test
    // it with IsPositionFailure before using it as degrees.
    QVERIFY(Same(*check.stored, value));
}

// A choice must equal an item exactly, in letter case and blanks too. Empty passes here, but
// CheckInputSet refuses an empty reference as missing data.
void TestInputCheck::choice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("an item") << "Windward" << false;
    QTest::newRow("other letter case") << "windward" << true;
    QTest::newRow("part of an item") << "Wind" << true;
    QTest::newRow("trailing space") << "Start " << true;
}

void TestInputCheck::choice()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    const calc::LeaveCheck check = calc::ChoiceCheck(text, {"Start", "Windward"});
    QCOMPARE(check.Refused(), refused);
    QCOMPARE(check.message, refused ? calc::ChooseFromListMessage() : QString());
    // A choice is used as text, so its check offers no number to store, whether it refuses or not.
    QVERIFY(!check.stored);
}

namespace {

// "Start" and "Windward" are buoys and "Boat" is an extra point, which must not be accepted as a
// reference. The object lives as long as the program because the input sets keep only a pointer to
// it.
const course::CourseData kCourse =
    calctest::MakeCourse({{"Start", "100", "150"}, {"Windward", "100", "50"}}, {{"Boat", "0", "0"}});

// A set that passes every check, from which the tests depart. Unit and format keep their defaults,
// so the length is judged against the range 500 to 2000 and the positions are in format 0.
calc::InputSet ValidSet()
{
    calc::InputSet set;
    set.course = &kCourse;
    set.wind = QStringLiteral("0");
    set.reference = QStringLiteral("Start");
    set.length = QStringLiteral("1852");
    set.latitude = QStringLiteral("55.40,000 N");
    set.longitude = QStringLiteral("009.05,000 E");
    return set;
}

}  // namespace

// The first refusal in the window's order wins; each refusal is its field's.
void TestInputCheck::inputSet_data()
{
    QTest::addColumn<QStringList>("texts");  // wind, reference, length, latitude, longitude
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");

    const QString missing = calc::MissingDataMessage();
    const QString choose = calc::ChooseFromListMessage();
    const QString range = QStringLiteral("Out of Range. Please chose between 500 and 2000");
    const QStringList valid = {"0", "Start", "1852", "55.40,000 N", "009.05,000 E"};
    // Works on a copy of the valid texts, so a row built with it has exactly one changed field and
    // its message can come from that field only. The index follows the column order given above.
    auto with = [&](int i, const QString& text) {
        QStringList texts = valid;
        texts[i] = text;
        return texts;
    };
    QTest::newRow("all wrong: the wind first")
        << QStringList{"x", "x", "x", "x", "x"} << 0 << 0 << "Must be a number between 0 and 360";
    // An empty wind is Normal for the field's own check; only the judgement of the whole set
    // treats it as missing.
    QTest::newRow("wind empty") << with(0, "") << 0 << 0 << missing;
    QTest::newRow("wind out of range") << with(0, "361") << 0 << 0 << "Must be between 0 and 360 degress";
    QTest::newRow("reference empty") << with(1, "") << 0 << 0 << missing;
    QTest::newRow("reference an extra point") << with(1, "Boat") << 0 << 0 << choose;
    // The reference differs from "Start" in letter case only, and the three texts after it are
    // wrong too. The message must still be that of the reference.
    QTest::newRow("reference before the length") << QStringList{"0", "start", "x", "x", "x"} << 0 << 0 << choose;
    QTest::newRow("length empty") << with(2, "") << 0 << 0 << missing;
    QTest::newRow("length not a number") << with(2, "1852m") << 0 << 0 << "'1852m' is not a valid floating point value";
    QTest::newRow("length above the range") << with(2, "2001") << 0 << 0 << range;
    // With unit 1 both the text and the bounds are in miles. 1.1 lies just above 1.079, the
    // longest length of 2000 m cut to three decimals.
    QTest::newRow("length in miles against miles")
        << with(2, "1.1") << 1 << 0 << "Out of Range. Please chose between 0.269 and 1.079";
    QTest::newRow("latitude empty") << with(3, "") << 0 << 0 << missing;
    QTest::newRow("latitude before the longitude")
        << QStringList{"0", "Start", "1852", "89.60,000 N", "x"} << 0 << 0 << "Minutes are out of range";
    // Neither position fits format 1. The message names N and S, which shows that the latitude is
    // judged before the longitude.
    QTest::newRow("latitude in the other format")
        << valid << 0 << 1 << "Format: DD.MM.SS,S X where X is N(orth) or S(outh)";
    QTest::newRow("longitude empty") << with(4, "") << 0 << 0 << missing;
    QTest::newRow("longitude letter") << with(4, "009.05,000 N") << 0 << 0 << "Please specify E for East or W for West";
}

void TestInputCheck::inputSet()
{
    QFETCH(QStringList, texts);
    QFETCH(int, unit);
    QFETCH(int, format);
    QFETCH(QString, message);

    // Only the course is left from the valid set; the row replaces the five texts, the unit and
    // the format.
    calc::InputSet set = ValidSet();
    set.wind = texts[0];
    set.reference = texts[1];
    set.length = texts[2];
    set.latitude = texts[3];
    set.longitude = texts[4];
    set.unit = unit;
    set.format = format;
    const calc::InputSetCheck check = calc::CheckInputSet(set);
    QVERIFY(!check.Accepted());
    QCOMPARE(check.message, message);
}

// An accepted set gives the calculation's input as the window's fields store it.
void TestInputCheck::inputSetAccepted()
{
    calc::InputSet set = ValidSet();
    // The upper limit is accepted and must reach the calculation as 360, not folded to 0.
    set.wind = QStringLiteral("360");
    set.unit = 1;
    // One nautical mile lies between 0.269 and 1.079. Judged in metres it would be far below 500,
    // so acceptance depends on the unit.
    set.length = QStringLiteral("1");
    const calc::InputSetCheck check = calc::CheckInputSet(set);
    // This check also guards the next line: it leaves the function on a refusal, before the
    // optional input is dereferenced.
    QVERIFY2(check.Accepted(), qPrintable(check.message));
    const calc::CalcInput& input = *check.input;
    // Compares addresses: the input refers to the caller's course and holds no copy, so the course
    // has to outlive it.
    QCOMPARE(input.course, &kCourse);
    QCOMPARE(input.wind, 360);
    QCOMPARE(input.reference, QStringLiteral("Start"));
    // Only the buoys are listed, in course order; the extra point "Boat" is left out.
    QCOMPARE(input.buoyNames, (QStringList{"Start", "Windward"}));
    QVERIFY(Same(input.lengthNM, course::LengthToNM(1, 1)));
    QVERIFY(Same(input.refLatitude, geo::ParsePosition(set.latitude, false, 0)));
    QVERIFY(Same(input.refLongitude, geo::ParsePosition(set.longitude, true, 0)));
    QCOMPARE(input.format, 0);
    QVERIFY(check.message.isEmpty());
}

// The result is signed degrees, east positive and west negative. The sign comes from the letter
// alone, which is why a typed minus is unreadable.
void TestInputCheck::variation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<calc::VariationRead>("read");
    QTest::addColumn<double>("east");
    using R = calc::VariationRead;
    QTest::newRow("west") << "3.5 W" << R::Ok << -3.5;
    QTest::newRow("east, whole degrees") << "2 E" << R::Ok << 2.0;
    QTest::newRow("no space, small letter") << "12.25e" << R::Ok << 12.25;
    QTest::newRow("spaces around") << "  7 W " << R::Ok << -7.0;
    QTest::newRow("zero needs no letter") << "0" << R::Ok << 0.0;
    // Negating 0 for the W would give -0.0, which the test rules out separately.
    QTest::newRow("zero west is zero") << "0 W" << R::Ok << 0.0;
    QTest::newRow("180 is the limit") << "180 W" << R::Ok << -180.0;
    QTest::newRow("above 180") << "180.5 E" << R::OutOfRange << 0.0;
    // The range is judged before the missing letter: 200 is OutOfRange, while 3.5 without a letter
    // is Unreadable.
    QTest::newRow("above 180 without letter") << "200" << R::OutOfRange << 0.0;
    QTest::newRow("no letter") << "3.5" << R::Unreadable << 0.0;
    QTest::newRow("other letter") << "3.5 N" << R::Unreadable << 0.0;
    QTest::newRow("sign") << "-3 W" << R::Unreadable << 0.0;
    QTest::newRow("letter only") << "W" << R::Unreadable << 0.0;
    QTest::newRow("two letters") << "3 EW" << R::Unreadable << 0.0;
    // The E must not be taken as an exponent, which would turn this into 30 W.
    QTest::newRow("exponent") << "3E1 W" << R::Unreadable << 0.0;
    QTest::newRow("empty") << "" << R::Unreadable << 0.0;
}

void TestInputCheck::variation()
{
    QFETCH(QString, text);
    QFETCH(calc::VariationRead, read);
    QFETCH(double, east);
    // 99 appears in no row as a result, so it shows whether a failed call has written to its
    // output.
    double value = 99;
    QCOMPARE(calc::ParseVariation(text, value), read);
    if (read == calc::VariationRead::Ok) {
        QCOMPARE(value, east);
        // -0.0 compares equal to 0.0, so the comparison above cannot notice a negative zero; only
        // the sign bit does.
        if (value == 0)
            QVERIFY(!std::signbit(value));  // never -0
        double again = 99;
        // The produced text must be readable again and give the same value, for instance -3.5 to
        // "3.5 W" and back to -3.5.
        QCOMPARE(calc::ParseVariation(calc::VariationText(value), again), calc::VariationRead::Ok);
        QCOMPARE(again, value);
    } else {
        QCOMPARE(value, 99.0);  // untouched
    }
}

// Reading and writing both have to follow the user's separator: with the comma set, the point is
// no longer understood and the text is written with a comma.
void TestInputCheck::variationWithCommaSeparator()
{
    plat::SetDecimalSeparator(QLatin1Char(','));
    double east = 0;
    QCOMPARE(calc::ParseVariation(QStringLiteral("3,5 W"), east), calc::VariationRead::Ok);
    QCOMPARE(east, -3.5);
    QCOMPARE(calc::ParseVariation(QStringLiteral("3.5 W"), east), calc::VariationRead::Unreadable);
    QCOMPARE(calc::VariationText(-3.5), QStringLiteral("3,5 W"));
}

// Empty is Normal here although ParseVariation calls it Unreadable, because the field may be left
// blank. Unlike the wind, an unreadable variation is only Silver while typed. On leaving, a format
// fault asks for its message first, a range fault does not.
void TestInputCheck::variationChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<calc::Validity>("typing");
    QTest::addColumn<calc::Validity>("leaving");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("messageFirst");
    using V = calc::Validity;
    const QString format = QStringLiteral("Format: DDD.D X where X is E(ast) or W(est)");
    QTest::newRow("empty: no variation") << "" << V::Normal << V::Normal << "" << false;
    QTest::newRow("valid") << "3.5 W" << V::Normal << V::Normal << "" << false;
    QTest::newRow("not yet valid") << "3.5" << V::Silver << V::Red << format << true;
    QTest::newRow("cannot be read") << "3.5 Q" << V::Silver << V::Red << format << true;
    QTest::newRow("out of range") << "181 E" << V::Silver << V::Red << "Must be between 0 and 180 degrees" << false;
}

void TestInputCheck::variationChecks()
{
    QFETCH(QString, text);
    QFETCH(calc::Validity, typing);
    QFETCH(calc::Validity, leaving);
    QFETCH(QString, message);
    QFETCH(bool, messageFirst);
    QCOMPARE(calc::VariationTyping(text), typing);
    const calc::LeaveCheck check = calc::VariationLeave(text);
    QCOMPARE(check.colour, leaving);
    QCOMPARE(check.message, message);
    QCOMPARE(check.messageFirst, messageFirst);
    // Holds for valid texts too: this check never hands back a number, so the value has to be had
    // from ParseVariation.
    QVERIFY(!check.stored);
}

// Builds a main() without a GUI application, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInputCheck)
#include "tst_inputcheck.moc"
