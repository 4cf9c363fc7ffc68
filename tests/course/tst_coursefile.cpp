// Course files: the line rules, the two size checks with their exact
// messages, and the refusal of every other malformed file with one message
// that names the file and the fault.
#include "course/course.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <string>

using Edits = QMap<int, QString>;  // file line (from 0) -> replacement text

namespace {

// A sound course of 2 buoys and `extras` extra points (30 + 5 * extras lines):
// lengths 500 to 2000 by 250, drawing scale 100.
QStringList CourseLines(int extras = 0)
{
    // The 15 header lines have the indexes 0 to 14. The tests edit mostly these: 0 title, 1 and 2
    // ends of the course line, 3 to 5 shortest length, step and longest length, 12 drawing scale,
    // 13 buoy count, 14 extra point count.
    QStringList lines{"Test course", "0",   "1",   "500", "250",
                      "2000",        "21",  "20",  "187", "34",
                      "111",         "116", "100", "2",   QString::number(extras)};
    // A point takes five lines: name, x, y, label x and label y. Windward has the indexes 15 to 19
    // and Leeward 20 to 24.
    lines << "Windward"
          << "93.5"
          << "14"
          << "97"
          << "9";
    lines << "Leeward"
          << "93"
          << "104.25"
          << "97"
          << "96";
    // The extra points follow the buoys in the same five-line form, starting at index 25; the x of
    // the first one is therefore index 26.
    for (int k = 0; k < extras; ++k)
        lines << QStringLiteral("Extra %1").arg(k + 1) << "81"
              << "114"
              << "0"
              << "0";
    return lines;
}

// The line end goes between the lines, and after the last one only if finalBreak is set, so that a
// file without a closing line break can be made too.
QByteArray Join(const QStringList& lines, const QByteArray& lineEnd = "\r\n", bool finalBreak = true)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bytes += lines[i].toUtf8();
        if (i + 1 < lines.size() || finalBreak)
            bytes += lineEnd;
    }
    return bytes;
}

// The start shared by all refusal messages. It names the absolute path in the platform's notation,
// whatever form the caller passed.
QString Prefix(const QString& path)
{
    return QStringLiteral("Coursefile: ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// Most tests take the lines of CourseLines, change or cut some, write them to a temporary file and
// read that with ReadCourseFile. A malformed file comes back as a result with a message and no
// data; one that cannot be opened throws.
class TestCourseFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twentyFiveLineCourseLoads();
    void sizeChecks_data();
    void sizeChecks();
    void lineEnds_data();
    void lineEnds();
    void linesAfterTheLastRecordAreKept();
    void malformedFileRefused_data();
    void malformedFileRefused();
    void unusualButSoundFileLoads_data();
    void unusualButSoundFileLoads();
    void realsUseTheUserDecimalSeparator();
    void realsReadUnderCommaCLibraryLocale();
    void relativePathNamedAbsolute();
    void missingFileThrows();
    void conversionsOfTheLoadedCourse();
    void bundledCoursesLoad();

private:
    QString Write(const QString& name, const QByteArray& bytes);

    // One directory serves the whole run, so tests that reuse a file name overwrite each other's
    // file.
    QTemporaryDir dir_;
    // The working directory belongs to the whole process. It is noted before each test because
    // relativePathNamedAbsolute moves into the temporary directory.
    QString savedCurrent_;
};

void TestCourseFile::init()
{
    QVERIFY(dir_.isValid());
    plat::SetDecimalSeparator(QLatin1Char('.'));
    savedCurrent_ = QDir::currentPath();
}

// Runs after a failed test as well, so neither a comma separator nor a changed working directory
// reaches the next test.
void TestCourseFile::cleanup()
{
    plat::SetDecimalSeparator(QLatin1Char('.'));
    QDir::setCurrent(savedCurrent_);
}

QString TestCourseFile::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    // A fixture that cannot be written stops the program, since any result after that would say
    // nothing about the reader. The bytes are flushed when the file object closes on return,
    // before a caller opens the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void TestCourseFile::twentyFiveLineCourseLoads()
{
    const QString path = Write("two-buoys.crs", Join(CourseLines()));
    QCOMPARE(CourseLines().size(), 25);
    const course::CourseReadResult r = course::ReadCourseFile(path);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.message.isEmpty());
    // The reader splits the file after 15 lines, and the text of each line is kept as it stands in
    // the file.
    QCOMPARE(r.data.CourseHeader, CourseLines().mid(0, 15));
    QCOMPARE(r.data.CoursePoints, CourseLines().mid(15));
    QCOMPARE(r.data.BuoyCount(), 2);
    QCOMPARE(r.data.ExtraPointCount(), 0);
    QCOMPARE(r.data.PointLine(0, course::kPointName), QStringLiteral("Windward"));
    QCOMPARE(r.data.PointLine(1, course::kPointName), QStringLiteral("Leeward"));
    QCOMPARE(r.data.PointLine(1, course::kPointY), QStringLiteral("104.25"));
}

// The header check needs 15 lines. The second check compares the lines present with 15 + 5 *
// (buoys + extra points): 2 + 1 records need 30, so 29 are refused.
void TestCourseFile::sizeChecks_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("fault");  // empty: loads

    QTest::newRow("empty file: bad header") << QStringList{} << " contains a bad header";
    QTest::newRow("14 lines: bad header") << CourseLines().mid(0, 14) << " contains a bad header";
    QTest::newRow("15 lines naming 2 buoys: bad data") << CourseLines().mid(0, 15) << " contains bad data";
    QTest::newRow("2 + 1 records in 29 lines: bad data") << CourseLines(1).mid(0, 29) << " contains bad data";
    QTest::newRow("2 + 1 records in 30 lines loads") << CourseLines(1) << "";
    // 15 + 5 * 858993460 wraps around to 19 in 32 bits and would pass.
    QTest::newRow("counts whose line total overflows int: bad data")
        << (QStringList(CourseLines().mid(0, 13)) << "858993460"
                                                  << "0" << CourseLines().mid(15))
        << " contains bad data";
}

void TestCourseFile::sizeChecks()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, fault);
    const QString path = Write("size.crs", Join(lines));
    const course::CourseReadResult r = course::ReadCourseFile(path);
    if (fault.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.data.CoursePoints.size(), 15);
        return;
    }
    QVERIFY(!r.ok);
    QCOMPARE(r.message, Prefix(path) + fault);
    // A refused file must leave the result's data empty, so that no caller can go on with part of
    // a course.
    QVERIFY(!r.data.IsLoaded());
    QVERIFY(r.data.CoursePoints.isEmpty());
}

void TestCourseFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QStringList lines = CourseLines();
    QTest::newRow("CR LF") << Join(lines, "\r\n");
    QTest::newRow("LF alone") << Join(lines, "\n");
    QTest::newRow("CR alone") << Join(lines, "\r");
    QTest::newRow("no line break after the last line") << Join(lines, "\r\n", false);
    QTest::newRow("LF, no final break") << Join(lines, "\n", false);
    // The length 11 is given because the bytes begin with a NUL; without it the array would be
    // taken as a C string and come out empty.
    QTest::newRow("NUL ends the text") << Join(lines, "\n") + QByteArray("\0junk\njunk\n", 11);
}

void TestCourseFile::lineEnds()
{
    QFETCH(QByteArray, bytes);
    const course::CourseReadResult r = course::ReadCourseFile(Write("ends.crs", bytes));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.data.CourseHeader, CourseLines().mid(0, 15));
    // A final line break adds no empty line.
    QCOMPARE(r.data.CoursePoints, CourseLines().mid(15));
}

// More lines than the counts ask for are no fault. The two records take ten lines, and the three
// extra ones follow them unchanged, blanks included.
void TestCourseFile::linesAfterTheLastRecordAreKept()
{
    const QStringList lines = QStringList(CourseLines()) << ""
                                                         << "made by the club"
                                                         << "  ";
    const course::CourseReadResult r = course::ReadCourseFile(Write("trailing.crs", Join(lines)));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.data.CoursePoints.size(), 13);
    QCOMPARE(r.data.CoursePoints.mid(10), (QStringList{"", "made by the club", "  "}));
}

void TestCourseFile::malformedFileRefused_data()
{
    QTest::addColumn<int>("extras");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("fault");

    // Line numbers in the messages count from 1, as an editor shows them.
    QTest::newRow("buoy count not a whole number")
        << 0 << Edits{{13, "two"}} << "line 14 (number of buoys) is not a whole number: \"two\"";
    // A whole number may not have a blank behind it, whereas a real such as " -14 " is accepted
    // with blanks on both sides.
    QTest::newRow("buoy count with a trailing blank")
        << 0 << Edits{{13, "2 "}} << "line 14 (number of buoys) is not a whole number: \"2 \"";
    QTest::newRow("buoy count below 0") << 0 << Edits{{13, "-1"}} << "line 14 (number of buoys) is below 0: \"-1\"";
    QTest::newRow("extra point count below 0")
        << 0 << Edits{{14, "-2"}} << "line 15 (number of extra points) is below 0: \"-2\"";
    QTest::newRow("extra point count empty")
        << 0 << Edits{{14, ""}} << "line 15 (number of extra points) is not a whole number: \"\"";
    QTest::newRow("course line start not a whole number")
        << 0 << Edits{{1, "1.0"}} << "line 2 (start of the dotted course line) is not a whole number: \"1.0\"";
    QTest::newRow("course line start past the last record")
        << 0 << Edits{{1, "2"}}
        << "line 2 (start of the dotted course line) names no point: \"2\"; the points are numbered 0 to 1";
    // Extra points count as ends of the course line: two buoys and one extra point are numbered 0
    // to 2.
    QTest::newRow("course line end below 0")
        << 1 << Edits{{2, "-1"}}
        << "line 3 (end of the dotted course line) names no point: \"-1\"; the points are numbered 0 to 2";
    // With no buoys and no extra points even 0 names nothing. The ten lines of the former buoys
    // remain as surplus, so the size check passes and this fault is reached.
    QTest::newRow("course line in a file without points")
        << 0 << Edits{{13, "0"}, {2, "0"}}
        << "line 2 (start of the dotted course line) names no point: \"0\"; the file has no points";
    QTest::newRow("shortest length not a whole number")
        << 0 << Edits{{3, "500m"}} << "line 4 (shortest length) is not a whole number: \"500m\"";
    QTest::newRow("length step 0") << 0 << Edits{{4, "0"}} << "line 5 (length step) is not greater than 0: \"0\"";
    QTest::newRow("length step below 0") << 0 << Edits{{4, "-250"}}
                                         << "line 5 (length step) is not greater than 0: \"-250\"";
    QTest::newRow("longest length not a whole number")
        << 0 << Edits{{5, "2e3"}} << "line 6 (longest length) is not a whole number: \"2e3\"";
    QTest::newRow("shortest length above the longest")
        << 0 << Edits{{3, "3000"}}
        << "line 4 (shortest length) is greater than line 6 (longest length): no length can be offered";
    // From 0 to 10000 in steps of 1 there are 10001 lengths, one more than allowed; a sound file
    // further down offers exactly 10000.
    QTest::newRow("10001 lengths") << 0 << Edits{{3, "0"}, {4, "1"}, {5, "10000"}}
                                   << "lines 4 to 6 (lengths) offer more than 10000 lengths";
    // LengthMax - LengthMin wraps around in 32 bits.
    QTest::newRow("length range wider than int") << 0 << Edits{{3, "-2147483648"}, {4, "1"}, {5, "2147483647"}}
                                                 << "lines 4 to 6 (lengths) offer more than 10000 lengths";
    QTest::newRow("wind symbol x not a whole number")
        << 0 << Edits{{6, "21.5"}} << "line 7 (x of the wind symbol) is not a whole number: \"21.5\"";
    // One more than the largest 32-bit integer, so it is refused as unreadable and must not wrap
    // to a negative number.
    QTest::newRow("boat symbol y out of the int range")
        << 0 << Edits{{11, "2147483648"}} << "line 12 (y of the boat symbol) is not a whole number: \"2147483648\"";
    QTest::newRow("drawing scale empty") << 0 << Edits{{12, ""}}
                                         << "line 13 (drawing scale) is not a whole number: \"\"";
    QTest::newRow("buoy x not a number") << 0 << Edits{{16, "abc"}}
                                         << "line 17 (x of buoy 1 \"Windward\") is not a number: \"abc\"";
    // With chained QString::arg calls a "%1" inside the name could be taken for the next
    // placeholder and be replaced by the faulty value.
    QTest::newRow("buoy name holding a placeholder is quoted as it stands")
        << 0 << Edits{{15, "Mark %1"}, {16, "abc"}} << "line 17 (x of buoy 1 \"Mark %1\") is not a number: \"abc\"";
    QTest::newRow("buoy y with a comma where the separator is a point")
        << 0 << Edits{{22, "104,25"}} << "line 23 (y of buoy 2 \"Leeward\") is not a number: \"104,25\"";
    // The label position must be a whole number, even where the fraction is zero; the x and y of
    // the point itself may have fractions.
    QTest::newRow("buoy label x not a whole number")
        << 0 << Edits{{18, "97.0"}} << "line 19 (label x of buoy 1 \"Windward\") is not a whole number: \"97.0\"";
    // An extra point is named in the message by its number alone, a buoy by its number and name.
    QTest::newRow("extra point x not a number")
        << 1 << Edits{{26, "8l"}} << "line 27 (x of extra point 1) is not a number: \"8l\"";
    QTest::newRow("extra point label y not a whole number")
        << 1 << Edits{{29, "x"}} << "line 30 (label y of extra point 1) is not a whole number: \"x\"";
    // The diagram rounds a point to a 32-bit integer and scales it to pixels.
    QTest::newRow("buoy x beyond the int range")
        << 0 << Edits{{16, "3e9"}}
        << "line 17 (x of buoy 1 \"Windward\") lies too far out to be drawn at the drawing scale of line 13: \"3e9\"";
    // 60000000 fits a 32-bit integer, so the drawing scale of 1000 is what makes it too large. At
    // scale 1 even 500000000 loads for an extra point.
    QTest::newRow("extra point y far out at the drawing scale")
        << 1 << Edits{{12, "1000"}, {27, "60000000"}}
        << "line 28 (y of extra point 1) lies too far out to be drawn at the drawing scale of line 13: \"60000000\"";
    QTest::newRow("buoy label far out")
        << 0 << Edits{{24, "-600000000"}}
        << "line 25 (label y of buoy 2 \"Leeward\") lies too far out to be drawn at the drawing scale of line 13: "
           "\"-600000000\"";
    QTest::newRow("wind symbol far out at a huge drawing scale")
        << 0 << Edits{{12, "2000000000"}, {6, "100"}}
        << "line 7 (x of the wind symbol) lies too far out to be drawn at the drawing scale of line 13: \"100\"";
    // 2000000 plane units at 2000 m (1.08 NM) are 21600 NM.
    QTest::newRow("buoys farther apart than half the Earth")
        << 0 << Edits{{12, "1"}, {21, "2000000"}}
        << "the buoys lie too far apart: at the longest length (line 6) they would be more than 10800 nautical miles "
           "apart";
}

void TestCourseFile::malformedFileRefused()
{
    QFETCH(int, extras);
    QFETCH(Edits, edits);
    QFETCH(QString, fault);
    QStringList lines = CourseLines(extras);
    // Each key must be an index that exists in the lines built for this number of extras; the edit
    // replaces a line and adds none.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        lines[it.key()] = it.value();
    const QString path = Write("malformed.crs", Join(lines));
    const course::CourseReadResult r = course::ReadCourseFile(path);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, Prefix(path) + " contains bad data: " + fault);
    QVERIFY(r.data.CourseHeader.isEmpty());
    QVERIFY(r.data.CoursePoints.isEmpty());
}

void TestCourseFile::unusualButSoundFileLoads_data()
{
    QTest::addColumn<int>("extras");
    QTest::addColumn<Edits>("edits");

    QTest::newRow("exactly 10000 lengths") << 0 << Edits{{3, "1"}, {4, "1"}, {5, "10000"}};
    QTest::newRow("shortest length equal to the longest") << 0 << Edits{{3, "2000"}};
    // A step of 100 from 2147483600 would pass the largest int, so counting the lengths must not
    // overflow; only one is offered. The edits at 21 and 22 put Leeward on top of Windward,
    // because at such a length any distance between them would exceed half the Earth.
    QTest::newRow("longest length at the top of int")
        << 0 << Edits{{3, "2147483600"}, {4, "100"}, {5, "2147483647"}, {21, "93.5"}, {22, "14"}};
    QTest::newRow("course line ending at an extra point") << 1 << Edits{{2, "2"}};
    // The counts say no buoys and one extra point, so the Windward record becomes point 0 and the
    // course line may start and end there. The remaining records are surplus lines.
    QTest::newRow("no buoys, one extra point") << 1 << Edits{{13, "0"}, {1, "0"}, {2, "0"}};
    QTest::newRow("reals with sign and exponent") << 0 << Edits{{16, "+9.35E1"}, {17, " -14 "}};
    QTest::newRow("empty names and title") << 0 << Edits{{0, ""}, {15, ""}};
    QTest::newRow("zero drawing scale") << 0 << Edits{{12, "0"}};
    // Extra points are only drawn; they take no part in the calculation.
    QTest::newRow("extra point far from the buoys") << 1 << Edits{{12, "1"}, {26, "500000000"}};
}

void TestCourseFile::unusualButSoundFileLoads()
{
    QFETCH(int, extras);
    QFETCH(Edits, edits);
    QStringList lines = CourseLines(extras);
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        lines[it.key()] = it.value();
    const course::CourseReadResult r = course::ReadCourseFile(Write("sound.crs", Join(lines)));
    QVERIFY2(r.ok, qPrintable(r.message));
    // Nothing is trimmed or rewritten on loading: " -14 " is accepted as a number and still kept
    // with its blanks.
    QCOMPARE(r.data.CourseHeader + r.data.CoursePoints, lines);
}

void TestCourseFile::realsUseTheUserDecimalSeparator()
{
    plat::SetDecimalSeparator(QLatin1Char(','));
    QStringList lines = CourseLines();
    lines[16] = "93,5";
    lines[22] = "104,25";
    const course::CourseReadResult comma = course::ReadCourseFile(Write("comma.crs", Join(lines)));
    QVERIFY2(comma.ok, qPrintable(comma.message));

    const QString pointPath = Write("point.crs", Join(CourseLines()));
    const course::CourseReadResult point = course::ReadCourseFile(pointPath);
    QVERIFY(!point.ok);
    QCOMPARE(point.message,
             Prefix(pointPath) + " contains bad data: line 17 (x of buoy 1 \"Windward\") is not a number: \"93.5\"");
}

// The program runs with the C library's LC_NUMERIC taken from the user's
// environment; under a comma locale the conversions must still read reals.
void TestCourseFile::realsReadUnderCommaCLibraryLocale()
{
    // Copied into a string because the returned pointer refers to storage that a later setlocale
    // call may overwrite.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* found = nullptr;
    // Locale names differ between systems. A name that is not installed makes setlocale return
    // null and change nothing, so the first hit is the one in force.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "da_DK.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    }
    if (!found)
        QSKIP("no locale with a comma decimal point is installed");
    // Restores the locale on every way out, also when a failed comparison leaves the function
    // early; cleanup() does not do this.
    const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, saved.c_str()); });

    plat::SetDecimalSeparator(QLatin1Char(','));
    QStringList lines = CourseLines();
    lines[16] = "93,5";
    lines[22] = "104,25";
    const course::CourseReadResult comma = course::ReadCourseFile(Write("comma.crs", Join(lines)));
    QVERIFY2(comma.ok, qPrintable(comma.message));

    // The C library still uses the comma here. Reading and writing with the point shows that the
    // program's own separator decides.
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseReadResult point = course::ReadCourseFile(Write("point.crs", Join(CourseLines())));
    QVERIFY2(point.ok, qPrintable(point.message));
    QCOMPARE(plat::FloatToStr(93.5L), QStringLiteral("93.5"));
}

void TestCourseFile::relativePathNamedAbsolute()
{
    // Cut to 14 lines so that the read is refused and the message shows the path.
    Write("short.crs", Join(CourseLines().mid(0, 14)));
    QVERIFY(QDir::setCurrent(dir_.path()));
    const course::CourseReadResult r = course::ReadCourseFile("short.crs");
    QVERIFY(!r.ok);
    const QString absolute = QDir::toNativeSeparators(QDir(dir_.path()).absoluteFilePath("short.crs"));
    QCOMPARE(r.message, "Coursefile: " + absolute + " contains a bad header");
    // The path is simplified as text: no folder "sub" is created here, and "sub/.." still has to
    // drop out.
    QCOMPARE(course::AbsoluteCoursePath("./sub/../short.crs"), absolute);
}

// A file that is absent and a path that is a directory both throw FileError, so callers have to
// handle this apart from a result with ok false.
void TestCourseFile::missingFileThrows()
{
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::ReadCourseFile(dir_.filePath("none.crs")));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::ReadCourseFile(dir_.path()));
}

void TestCourseFile::conversionsOfTheLoadedCourse()
{
    const course::CourseReadResult r = course::ReadCourseFile(Write("c.crs", Join(CourseLines(1))));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.data.HeaderInt(course::kDrawingScale), 100);
    QCOMPARE(r.data.PointLine(2, course::kPointX), QStringLiteral("81"));
    QVERIFY_THROWS_EXCEPTION(plat::ConvertError, r.data.HeaderInt(course::kCourseTitle));
    // The sample has the points 0 to 2, so 3 is just past the end; a negative number must be
    // refused in the same way.
    QVERIFY_THROWS_EXCEPTION(plat::ListError, r.data.PointLine(3, course::kPointName));
    QVERIFY_THROWS_EXCEPTION(plat::ListError, r.data.PointLine(-1, course::kLabelY));
    // Data that was never loaded has no header line to read the count from, so asking for it
    // throws and does not answer 0.
    QVERIFY_THROWS_EXCEPTION(plat::ListError, course::CourseData{}.BuoyCount());
}

void TestCourseFile::bundledCoursesLoad()
{
    const QDir courses(qEnvironmentVariable("KELVANE_SOURCE_DIR") + "/courses");
    const QStringList files = courses.entryList({"*.crs"}, QDir::Files);
    // With no course files found the loop would pass without testing anything, so the test reports
    // a skip.
    if (files.isEmpty())
        QSKIP("the bundled course library is not there");
    for (const QString& name : files) {
        const course::CourseReadResult r = course::ReadCourseFile(courses.filePath(name));
        // The file name goes in front of the message because the loop ends at the first course
        // that is refused.
        QVERIFY2(r.ok, qPrintable(name + ": " + r.message));
    }
}

QTEST_GUILESS_MAIN(TestCourseFile)
#include "tst_coursefile.moc"
