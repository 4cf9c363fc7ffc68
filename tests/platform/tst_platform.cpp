// The platform layer: line rules of text files, number conversions and their
// error texts, the atomic write.
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <string>

// Checks text lines, number conversions and list access through the plat functions, mostly with
// tables: a _data method fills rows, and Qt Test runs the method of the same name once for each
// row. The number tests check the Try form by its result and the throwing form by its error text.
// The decimal separator is shared state that outlives a test, so it is set anew before each run.
// File tests work in temporary folders that go away with the test.
class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Without it the comma set in
    // strToFloatWithCommaSeparator would stay in force, and later rows such as "1.5" would fail.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }

    void splitLines_data();
    void splitLines();
    void saveWritesCrLfAndReadsBack();
    void loadMissingFileNamesIt();
    void strToInt_data();
    void strToInt();
    void strToFloat_data();
    void strToFloat();
    void strToFloatWithCommaSeparator();
    void strToFloatRoundsLikeTheCLibrary();
    void floatToStr_data();
    void floatToStr();
    void lineAtOutOfRange();
};

void TestPlatform::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty file has no line") << QByteArray() << QStringList{};
    // A line end closes a line and does not open another, so two line ends give two lines, with no
    // empty third one.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("last line without line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("a\n\n\nb") << QStringList{"a", "", "", "b"};
    // Only CR followed by LF counts as a pair. Here LF closes "a", CR closes an empty line, and
    // "b" is the rest.
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("lines are not trimmed") << QByteArray(" a \t\n") << QStringList{" a \t"};
    // The length 7 is needed because the constructor would otherwise stop at the NUL itself. The
    // expected lines show that the NUL closes "b" and that the bytes after it, even those behind
    // another LF, are dropped.
    QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << QStringList{"a", "b"};
    QTest::newRow("UTF-8") << QByteArray("K\xc3\xb8ge\n") << QStringList{QString::fromUtf8("K\xc3\xb8ge")};
    // The byte F8 cannot occur in valid UTF-8, so the text is taken as Latin-1, where it is the
    // same letter as in the row above.
    QTest::newRow("Latin-1 when not UTF-8") << QByteArray("K\xf8ge\n") << QStringList{QString::fromLatin1("K\xf8ge")};
}

void TestPlatform::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(plat::SplitLines(bytes), lines);
}

void TestPlatform::saveWritesCrLfAndReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    const QStringList lines{"first", "", QString::fromUtf8("\xc3\xa6 line")};
    plat::SaveTextFile(path, lines);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared because reading the lines back would accept any line end. The
    // empty second line shows as two CR LF in a row, and the last line is closed as well.
    QCOMPARE(file.readAll(), QByteArray("first\r\n\r\n\xc3\xa6 line\r\n"));
    QCOMPARE(plat::LoadTextFile(path), lines);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
}

void TestPlatform::loadMissingFileNamesIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing.crs");
    try {
        plat::LoadTextFile(path);
        // QFAIL leaves the function by returning, so it does not end up in the catch below.
        QFAIL("no error");
    } catch (const plat::FileError& e) {
        QVERIFY2(e.text().contains(path), qPrintable(e.text()));
    }
}

void TestPlatform::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "360" << true << 360;
    QTest::newRow("leading spaces") << "  7" << true << 7;
    QTest::newRow("plus sign") << "+5" << true << 5;
    QTest::newRow("minus sign") << "-12" << true << -12;
    QTest::newRow("leading zeros") << "007" << true << 7;
    // The literal 2147483648 does not fit an int, so the lowest value is written as a subtraction.
    // With the next two rows it marks both ends of the range: one more than the largest is
    // refused, not wrapped around.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("above the range") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    // Spaces are accepted in front of an integer but not behind it, whereas strToFloat_data
    // expects both to pass.
    QTest::newRow("trailing space") << "5 " << false << 0;
    QTest::newRow("space after sign") << "- 5" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("hexadecimal form") << "$1F" << false << 0;
    QTest::newRow("letter") << "1a" << false << 0;
}

void TestPlatform::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int got = 0;
    // A refused text is judged by the result alone; what it leaves in got is not checked.
    QCOMPARE(plat::TryStrToInt(text, got), ok);
    if (ok) {
        QCOMPARE(got, value);
        QCOMPARE(plat::StrToInt(text), value);
        return;
    }
    try {
        plat::StrToInt(text);
        QFAIL("no error");
    } catch (const plat::ConvertError& e) {
        // The message quotes the text as it was given, spaces included: "5 " appears as '5 ', and
        // an empty text as ''.
        QCOMPARE(e.text(), QString("'%1' is not a valid integer value").arg(text));
    }
}

void TestPlatform::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "1852" << true << 1852.0;
    QTest::newRow("fraction") << "1.5" << true << 1.5;
    QTest::newRow("no whole part") << ".5" << true << 0.5;
    // Digits may be missing on one side of the separator but not on both, as "." is refused below.
    QTest::newRow("no fraction digits") << "5." << true << 5.0;
    QTest::newRow("spaces around") << " 2.25 " << true << 2.25;
    QTest::newRow("exponent") << "1.5E-7" << true << 1.5e-7;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("comma is not the separator") << "1,5" << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("exponent without digits") << "1E" << false << 0.0;
    // The form is valid, but the value is beyond the range of long double; it must be an error,
    // not an infinity.
    QTest::newRow("infinity") << "1E99999" << false << 0.0;
}

void TestPlatform::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    long double got = 0;
    QCOMPARE(plat::TryStrToFloat(text, got), ok);
    if (ok) {
        // QCOMPARE allows doubles a small relative difference, so this shows the right value but
        // not the last bit. strToFloatRoundsLikeTheCLibrary compares exactly.
        QCOMPARE(static_cast<double>(got), value);
        return;
    }
    try {
        plat::StrToFloat(text);
        QFAIL("no error");
    } catch (const plat::ConvertError& e) {
        QCOMPARE(e.text(), QString("'%1' is not a valid floating point value").arg(text));
    }
}

void TestPlatform::strToFloatWithCommaSeparator()
{
    plat::SetDecimalSeparator(QLatin1Char(','));
    QCOMPARE(static_cast<double>(plat::StrToFloat("1,5")), 1.5);
    long double v = 0;
    // The separator replaces the point instead of joining it: with the comma set, "1.5" is no
    // number, just as "1,5" is none with the point.
    QVERIFY(!plat::TryStrToFloat("1.5", v));
    QCOMPARE(plat::FloatToStr(0.25L), QString("0,25"));
}

// Short decimal texts are converted without the C library; the result must
// be the correctly rounded one that strtold gives, for every length of digits
// and exponent.
void TestPlatform::strToFloatRoundsLikeTheCLibrary()
{
    // The fixed seed yields the same texts in every run, so a failure can be repeated, and its
    // message shows the text concerned.
    QRandomGenerator random(1852);
    for (int i = 0; i < 200000; ++i) {
        // This gives 1 to 22 digits, more than the 19 or so that a 64-bit integer can hold.
        const int digits = 1 + random.bounded(22);
        QString text = random.bounded(2) ? QStringLiteral("-") : QString();
        for (int d = 0; d < digits; ++d)
            text += QChar(u'0' + random.bounded(10));
        // The point may come before the first digit; a value equal to digits means no point at
        // all.
        const int point = random.bounded(digits + 1);
        // Subtracting digits from the size skips a sign. For "-123" with point 1 the position is 4
        // - 3 + 1 = 2, giving "-1.23".
        if (point < digits)
            text.insert(text.size() - digits + point, QLatin1Char('.'));
        // About one text in three gets an exponent, from -30 to 30.
        if (random.bounded(3) == 0)
            text += QStringLiteral("E%1").arg(random.bounded(61) - 30);
        long double got = 0;
        QVERIFY2(plat::TryStrToFloat(text, got), qPrintable(text));
        std::string c = text.toStdString();
        for (char& ch : c)
            if (ch == 'E')
                ch = 'e';
        const long double expected = std::strtold(c.c_str(), nullptr);
        // The comparison is exact on the full long double, so an error in the last bit fails. Only
        // the sign of a zero goes unnoticed, as -0 equals 0.
        QVERIFY2(got == expected, qPrintable(text));
    }
}

void TestPlatform::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 1852.0 << "1852";
    QTest::newRow("negative fraction") << -0.5 << "-0.5";
    QTest::newRow("trailing zeros dropped") << 1.25 << "1.25";
    // The quotient goes on as 0.26997840172786177, so the fifteenth digit is rounded up from 1 to
    // 2.
    QTest::newRow("15 significant digits") << (500.0 / 1852.0) << "0.269978401727862";
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    // Together with the row above this brackets the change to the exponent form, which has neither
    // a plus sign nor padding zeros.
    QTest::newRow("exponent below") << 0.0000015 << "1.5E-6";
    QTest::newRow("15 integer digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("exponent above") << 1e20 << "1E20";
}

void TestPlatform::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(plat::FloatToStr(static_cast<long double>(value)), text);
}

void TestPlatform::lineAtOutOfRange()
{
    const QStringList list{"a"};
    QCOMPARE(plat::LineAt(list, 0), QString("a"));
    // Indexes start at 0, so 1 is just past the end of this list of one. Both sides must throw a
    // ListError instead of reading outside the list.
    QVERIFY_THROWS_EXCEPTION(plat::ListError, plat::LineAt(list, 1));
    QVERIFY_THROWS_EXCEPTION(plat::ListError, plat::LineAt(list, -1));
}

// The main made here creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
