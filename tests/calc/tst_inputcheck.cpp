// The input checks: colours and messages for wind, length and positions.
#include "calc/inputcheck.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QTest>

Q_DECLARE_METATYPE(calc::Validity)

namespace {

const QStringList kMeters = {"500", "750", "1000", "1250", "1500", "1750", "2000"};
const QStringList kMiles = {"0.269", "0.404", "0.539", "0.674", "0.809", "0.944", "1.079"};

}  // namespace

class TestInputCheck : public QObject {
    Q_OBJECT

private slots:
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
};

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
    QTest::newRow("leading space and sign") << " +90" << V::Normal << V::Normal << "";
    QTest::newRow("361") << "361" << V::Silver << V::Red << outside;
    QTest::newRow("-1") << "-1" << V::Silver << V::Red << outside;
    QTest::newRow("1a") << "1a" << V::Red << V::Red << notNumber;
    QTest::newRow("trailing space") << "90 " << V::Red << V::Red << notNumber;
    QTest::newRow("hexadecimal is not accepted") << "$10" << V::Red << V::Red << notNumber;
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
    if (leaving == calc::Validity::Normal && !text.isEmpty())
        QCOMPARE(calc::WindValue(text), plat::StrToInt(text));
}

void TestInputCheck::lengthTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<calc::Validity>("colour");

    using V = calc::Validity;
    QTest::newRow("empty") << "" << kMeters << V::Normal;
    QTest::newRow("first item") << "500" << kMeters << V::Normal;
    QTest::newRow("last item") << "2000" << kMeters << V::Normal;
    QTest::newRow("between items") << "1111" << kMeters << V::Normal;
    QTest::newRow("below") << "499" << kMeters << V::Silver;
    QTest::newRow("above") << "2000.5" << kMeters << V::Silver;
    QTest::newRow("not a number") << "1000m" << kMeters << V::Red;
    QTest::newRow("no items") << "1000" << QStringList() << V::Red;
    QTest::newRow("miles, first item") << "0.269" << kMiles << V::Normal;
    QTest::newRow("miles, last item") << "1.079" << kMiles << V::Normal;
    QTest::newRow("miles, below") << "0.2" << kMiles << V::Silver;
    QTest::newRow("miles, comma in a point locale") << "0,5" << kMiles << V::Red;
}

void TestInputCheck::lengthTyping()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(calc::Validity, colour);
    QCOMPARE(calc::LengthTyping(text, items), colour);
}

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
    QTest::newRow("no items") << "1000" << QStringList() << false << "'' is not a valid floating point value";
}

void TestInputCheck::lengthOnLeaving()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(bool, inRange);
    QFETCH(QString, error);

    if (!error.isEmpty()) {
        try {
            calc::LengthInRange(text, items);
            QFAIL("no error");
        } catch (const plat::ConvertError& e) {
            QCOMPARE(e.text(), error);
        }
        return;
    }
    QCOMPARE(calc::LengthInRange(text, items), inRange);
    QCOMPARE(calc::LengthRangeMessage(items), QStringLiteral("Out of Range. Please chose between 500 and 2000"));
}

void TestInputCheck::positionTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<calc::Validity>("colour");

    using V = calc::Validity;
    QTest::newRow("empty") << "" << false << 0 << V::Normal;
    QTest::newRow("latitude") << "55.40,123 N" << false << 0 << V::Normal;
    QTest::newRow("not yet complete") << "55.40," << false << 0 << V::Silver;
    QTest::newRow("latitude letter in a longitude") << "55.40,123 N" << true << 0 << V::Silver;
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
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");

    QTest::newRow("181 latitude format 0") << "55.40,123N" << false << 0
                                           << "Format: DD.MM,MMM X where X is N(orth) or S(outh)";
    QTest::newRow("181 longitude format 0") << "9,05,120 E" << true << 0
                                            << "Format: DD.MM,MMM X where X is E(ast) or W(est)";
    QTest::newRow("181 latitude format 1") << "55.40,123 N" << false << 1
                                           << "Format: DD.MM.SS,S X where X is N(orth) or S(outh)";
    QTest::newRow("181 longitude format 1") << "" << true << 1 << "Format: DD.MM.SS,S X where X is E(ast) or W(est)";
    QTest::newRow("182") << "55.40,123 X" << false << 0 << "Please specify N for North or S for South";
    QTest::newRow("183") << "55.40,123 N" << true << 0 << "Please specify E for East or W for West";
    QTest::newRow("184 latitude") << "90.00,000 N" << false << 0 << "Degress are out of range";
    QTest::newRow("184 longitude") << "180.00,000 E" << true << 0 << "Degress are out of range";
    QTest::newRow("185") << "89.60,000 N" << false << 0 << "Minutes are out of range";
    QTest::newRow("186") << "55.40.60,0 N" << false << 1 << "Seconds are out of range";
    QTest::newRow("exactly 181 from an overlong fraction") << "179.59,61000 E" << true << 0
                                                           << "Format: DD.MM,MMM X where X is E(ast) or W(est)";
    QTest::newRow("above 186 from an overlong fraction") << "179.59,999999 E" << true << 0
                                                         << "Format: DD.MM,MMM X where X is E(ast) or W(est)";
}

void TestInputCheck::positionMessages()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(QString, message);

    const geo::Real48 value = geo::ParsePosition(text, longitude, format);
    QVERIFY(geo::IsPositionFailure(value));
    QCOMPARE(calc::PositionMessage(geo::RoundToInt(value), longitude, format), message);
}

QTEST_GUILESS_MAIN(TestInputCheck)
#include "tst_inputcheck.moc"
