// Saved set-up files: what is saved opens again as the same set-up and as
// inputs the window accepts; every kind of bad file is refused with a message
// naming the file and its first fault; the stored course is compared with
// the file at its path.
#include "calc/inputcheck.h"
#include "course/course.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "setup/setup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A sound course of 2 buoys: lengths 500 to 2000 m by 250, one extra point.
QStringList CourseLines()
{
    return {"Test course",   "0",   "1",      "500", "250", "2000",     "21",   "20",  "187", "34",
            "111",           "116", "100",    "2",   "1",   "Windward", "93.5", "14",  "97",  "9",
            "Leeward \"B\"", "93",  "104.25", "97",  "96",  "Boat",     "81",   "114", "0",   "0"};
}

// Goes through the program's own reader, so a fixture it would refuse ends the run at once with
// the reader's message. QVERIFY cannot stand here, since it returns without a value from a
// function that must return one.
course::CourseData Course(const QStringList& lines = CourseLines())
{
    const course::CourseReadResult read = course::ReadCourseLines(lines);
    if (!read.ok)
        qFatal("the fixture course is refused: %s", qPrintable(read.message));
    return read.data;
}

// The values have to fit one another: the reference is a buoy of the course, 1250 lies between its
// lengths 500 and 2000, and both positions are in the format that an untouched unit and format
// stand for. A test that changes one field therefore gets the fault of that field.
setup::Setup Typed()
{
    setup::Setup s;
    s.wind = "225";
    s.reference = "Leeward \"B\"";
    s.length = "1250";
    s.latitude = "55.40,123 N";
    s.longitude = "009.05,120 E";
    s.courseName = "Test course";
    s.coursePath = "courses/test.crs";
    s.course = Course();
    return s;
}

QByteArray Json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// The typed set-up's file as a JSON object, to be edited.
QJsonObject TypedObject()
{
    // Written by the program's own writer, so an edited file differs from a good one in the edit
    // and nothing else.
    return QJsonDocument::fromJson(setup::SetupToJson(Typed(), "x")).object();
}

// The typed set-up's file with the value at `path` ("inputs.wind") replaced,
// or removed when `value` is undefined.
QByteArray Edited(const QString& path, const QJsonValue& value)
{
    QJsonObject top = TypedObject();
    const QStringList keys = path.split('.');
    // A path has one or two parts. "version" is changed in the top object itself, while
    // "inputs.wind" goes through the object it lies in.
    if (keys.size() == 1) {
        if (value.isUndefined())
            top.remove(keys[0]);
        else
            top[keys[0]] = value;
        return Json(top);
    }
    // toObject gives a copy, so the edited inner object has to be put back under its key below;
    // without that the file would come out unchanged.
    QJsonObject inner = top[keys[0]].toObject();
    if (value.isUndefined())
        inner.remove(keys[1]);
    else
        inner[keys[1]] = value;
    top[keys[0]] = inner;
    return Json(top);
}

// The line is a zero-based index into the thirty fixture lines and must exist there. The whole
// contents array is replaced, so the counts in the header stay as they were unless that very line
// is edited.
QByteArray WithCourseLine(int line, const QString& text)
{
    QStringList lines = CourseLines();
    lines[line] = text;
    return Edited("course.contents", QJsonArray::fromStringList(lines));
}

// Truncates, so tests can write to the same name again with shorter content. The file is closed
// when this function ends, before a caller reads it, and the path is returned so that the call can
// stand inside another.
QString Written(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Catching plat::Error takes both kinds of refusal the tests compare, "Cannot read set-up" and
// "Cannot read file". A file that opens gives a text that no expected fault equals, so a missing
// refusal shows up as a failed comparison.
QString ReadMessage(const QString& path)
{
    try {
        setup::ReadSetupFile(path);
    } catch (const plat::Error& e) {
        return e.text();
    }
    return QStringLiteral("(opened)");
}

}  // namespace

// Tests with a _data function run once for each of its rows, with init() before each run. The
// folder dir_ lasts for all of them, and files with fixed names in it are overwritten from row to
// row. Tests that depend on what else lies in a folder make one of their own.
class TestKvset : public QObject {
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void readmeExampleOpens();
    void refused_data();
    void refused();
    void notJsonNamesTheOffset();
    void sizeLimit();
    void savingRefusesWhatWouldNotOpen();
    void courseFileState_data();
    void courseFileState();

private:
    QTemporaryDir dir_;
};

void TestKvset::init()
{
    QVERIFY(dir_.isValid());
    // The decimal separator is state outside this class, so it is set again before each run.
    // Lengths such as "0.675" and course values such as "93.5" are then read with a point whatever
    // the system's locale is.
    plat::SetDecimalSeparator(QLatin1Char('.'));
}

void TestKvset::roundTrip_data()
{
    QTest::addColumn<setup::Setup>("saved");
    QTest::newRow("typed in meters, DD.MM,MMM") << Typed();
    setup::Setup s = Typed();
    s.unit = 1;
    s.format = 1;
    // The typed 1250 m in nautical miles: 1250 / 1852 is 0.6749, written as 0.675. It has to
    // change together with the unit, because the limits are then 0.269 and 1.079.
    s.length = "0.675";
    s.latitude = "55.40.07,4 S";
    // One tenth of a second short of 180 degrees, and with wind 360 below it the row covers values
    // at the upper end of their ranges.
    s.longitude = "179.59.59,9 W";
    s.wind = "360";
    QTest::newRow("nautical miles, DD.MM.SS,S, wind 360") << s;
    s = Typed();
    // Empty fields can be saved although no calculation could start from them; roundTrip leaves
    // out the input check for this row.
    s.wind = s.reference = s.length = s.latitude = s.longitude = QString();
    QTest::newRow("every field empty") << s;
    s = Typed();
    QStringList lines = CourseLines();
    // The renamed buoy needs escaping in JSON and more than one byte for a letter. The reference
    // is set to the same name further down, since it must name a buoy of the course.
    lines[15] = QString::fromUtf8("Bøje 1 \\ \"nord\"");
    // These make 32 lines where the header's counts account for 30, the last of them empty, so
    // lines lost at the end would show.
    lines << "a line after the last record"
          << "";
    s.course = Course(lines);
    s.reference = lines[15];
    s.courseName = QString::fromUtf8("Kurs ø");
    s.coursePath = "/var/tmp/kurs ø.crs";
    QTest::newRow("names with quotes, backslashes, non-ASCII; lines after the records") << s;
}

// Saved and opened again: the same set-up, and one the window's checks take
// whole as the input of a calculation.
void TestKvset::roundTrip()
{
    QFETCH(setup::Setup, saved);
    const QString path = dir_.filePath("round.kvset");
    setup::WriteSetupFile(path, saved);
    const setup::Setup opened = setup::ReadSetupFile(path);
    QVERIFY(opened == saved);
    // Compared apart from the whole set-up because QCOMPARE can tell where two lists differ, while
    // the QVERIFY above can say no more than that something does.
    QCOMPARE(opened.course.Lines(), saved.course.Lines());
    // An empty wind marks the row with every field empty, which the window's check would not
    // accept as input for a calculation.
    if (!saved.wind.isEmpty()) {
        const calc::InputSetCheck check = calc::CheckInputSet(setup::InputsOf(opened));
        QVERIFY2(check.Accepted(), qPrintable(check.message));
    }
    // The raw file is looked at too, since a writer and a reader with the same mistake would still
    // agree. toInt gives 0 for a string, so a version saved as "1" fails here, and contents must
    // be an array with one element per course line.
    const QJsonObject top = QJsonDocument::fromJson(plat::ReadFileBytes(path)).object();
    QCOMPARE(top["version"].toInt(), 1);
    QCOMPARE(top["course"]["contents"].toArray().size(), saved.course.Lines().size());
}

// The full example of the README's "Set-up files" section opens as it stands.
void TestKvset::readmeExampleOpens()
{
    QFile readme(qEnvironmentVariable("KELVANE_SOURCE_DIR") + "/README.md");
    if (!readme.open(QIODevice::ReadOnly))
        QSKIP("the README is not there");
    const QString text = QString::fromUtf8(readme.readAll());
    // The search for the example starts at this heading, so a JSON block earlier in the README is
    // not taken for it.
    const qsizetype section = text.indexOf("## Set-up files");
    QVERIFY(section >= 0);
    // The dot has to match line breaks for a block of several lines, and the lazy repeat stops at
    // the first closing fence instead of running on to the last one.
    const QRegularExpressionMatch block =
        QRegularExpression("```json\n(.*?)```", QRegularExpression::DotMatchesEverythingOption).match(text, section);
    QVERIFY(block.hasMatch());
    const QString path = Written(dir_.filePath("readme.kvset"), block.captured(1).toUtf8());
    const setup::Setup s = setup::ReadSetupFile(path);
    // A set-up with empty fields opens as well, so this makes sure that the example is a filled
    // one before its inputs are checked.
    QVERIFY(!s.wind.isEmpty());
    QVERIFY2(calc::CheckInputSet(setup::InputsOf(s)).Accepted(),
             qPrintable(calc::CheckInputSet(setup::InputsOf(s)).message));
}

void TestKvset::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");  // after 'Cannot read set-up "<file>": '

    QTest::newRow("an array, not an object") << QByteArray("[1, 2]") << "it is not a JSON object";
    // An undefined value makes Edited remove the key, which is told apart from a key with the
    // wrong type: "is missing" against "is not a whole number".
    QTest::newRow("version missing") << Edited("version", QJsonValue::Undefined) << "version is missing";
    QTest::newRow("version 2") << Edited("version", 2) << "version 2 is not 1, the version this program reads";
    QTest::newRow("version a string") << Edited("version", "1") << "version is not a whole number";
    QTest::newRow("version 1.5") << Edited("version", 1.5) << "version is not a whole number";
    QTest::newRow("inputs not an object") << Edited("inputs", "all of them") << "inputs is not an object";
    QTest::newRow("course missing") << Edited("course", QJsonValue::Undefined) << "course is missing";
    // The number itself would be a valid wind. The type is judged first, so it is refused for not
    // being text.
    QTest::newRow("wind a number") << Edited("inputs.wind", 225) << "inputs.wind is not a string";
    QTest::newRow("latitude missing") << Edited("inputs.latitude", QJsonValue::Undefined)
                                      << "inputs.latitude is missing";
    // One above the highest wind accepted; 360 itself is saved and opened in roundTrip.
    QTest::newRow("wind 361") << Edited("inputs.wind", "361")
                              << "inputs.wind \"361\" is refused: Must be between 0 and 360 degress";
    QTest::newRow("wind not a number") << Edited("inputs.wind", "north")
                                       << "inputs.wind \"north\" is refused: Must be a number between 0 and 360";
    QTest::newRow("unknown unit") << Edited("inputs.unit", "km") << "inputs.unit \"km\" is not \"m\" or \"nm\"";
    QTest::newRow("unknown format") << Edited("inputs.format", "DDM")
                                    << "inputs.format \"DDM\" is not \"ddm\" or \"dms\"";
    // Boat is in the course, but as its extra point, and the reference has to be one of the buoys.
    QTest::newRow("reference not a buoy") << Edited("inputs.reference", "Boat")
                                          << "inputs.reference \"Boat\" is refused: Please choose from drop down list";
    QTest::newRow("length out of range")
        << Edited("inputs.length", "2001")
        << "inputs.length \"2001\" is refused: Out of Range. Please chose between 500 and 2000";
    // The unit alone changes, so 1250 is now taken as nautical miles. The limits 500 and 2000 m
    // are 0.26998 and 1.07991 nautical miles, shown cut to three decimals; rounding would give
    // 0.270 and 1.080.
    QTest::newRow("length in the unit not chosen") << Edited("inputs.unit", "nm")
                                                   << "inputs.length \"1250\" is refused: Out of Range. Please chose "
                                                      "between 0.269 and 1.079";
    QTest::newRow("length not a number")
        << Edited("inputs.length", "1,250")
        << "inputs.length \"1,250\" is refused: '1,250' is not a valid floating point value";
    QTest::newRow("latitude beyond the pole") << Edited("inputs.latitude", "95.00,000 N")
                                              << "inputs.latitude \"95.00,000 N\" is refused: Degress are out of range";
    // Both positions are now in the wrong format, and the message names the latitude, which is
    // judged before the longitude.
    QTest::newRow("positions in the other format")
        << Edited("inputs.format", "dms")
        << "inputs.latitude \"55.40,123 N\" is refused: Format: DD.MM.SS,S X "
           "where X is N(orth) or S(outh)";
    QTest::newRow("course name empty") << Edited("course.name", "") << "course.name is empty";
    QTest::newRow("course path with a line break")
        << Edited("course.path", "a.crs\nb.crs") << "course.path holds a control character";
    QTest::newRow("contents a string") << Edited("course.contents", "Test course\n0\n")
                                       << "course.contents is not an array of strings";
    QTest::newRow("contents line a number")
        << Edited("course.contents", QJsonArray{"Test course", 0}) << "course.contents line 2 is not a string";
    QTest::newRow("contents line with a line break")
        << WithCourseLine(15, "Wind\nward") << "course.contents line 16 holds a line break or a NUL";
    QTest::newRow("contents too short for a header")
        << Edited("course.contents", QJsonArray{"Test course"}) << "its course contains a bad header";
    QTest::newRow("contents with a count below 0")
        << WithCourseLine(13, "-1") << "its course contains bad data: line 14 (number of buoys) is below 0: \"-1\"";
    // The first 20 lines hold the header and Windward's record, while the header still promises
    // two buoys and an extra point.
    QTest::newRow("contents cut short") << Edited("course.contents",
                                                  QJsonArray::fromStringList(CourseLines().mid(0, 20)))
                                        << "its course contains bad data";
    // The wind is judged before the course, as the window's fields come.
    QJsonObject both = TypedObject();
    // Each toObject is a copy again, so both inner objects are put back into the top one after
    // their edit.
    QJsonObject inputs = both["inputs"].toObject();
    inputs["wind"] = "400";
    both["inputs"] = inputs;
    QJsonObject courseObject = both["course"].toObject();
    courseObject["contents"] = QJsonArray{"Test course"};
    both["course"] = courseObject;
    QTest::newRow("bad wind and bad course: the wind first")
        << Json(both) << "inputs.wind \"400\" is refused: Must be between 0 and 360 degress";
}

void TestKvset::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    const QString path = Written(dir_.filePath("bad.kvset"), bytes);
    QCOMPARE(ReadMessage(path), "Cannot read set-up \"" + QDir::toNativeSeparators(path) + "\": " + fault);
    // The same bytes are refused without a file as well, so the fault comes from judging the
    // content and not from reading the disk.
    QVERIFY_THROWS_EXCEPTION(setup::SetupError, setup::SetupFromJson(bytes, "x"));
}

// The parser's own reason and the byte offset where it stopped.
void TestKvset::notJsonNamesTheOffset()
{
    const QString where = QDir::toNativeSeparators(dir_.filePath("cut.kvset"));
    const QByteArray typed = Json(TypedObject());
    // Forty bytes end inside the object, so the parser runs out of input before the closing brace.
    const QString path = Written(where, typed.left(40));
    // The expected reason and offset come from running Qt's parser on the same bytes, so the test
    // does not depend on Qt's wording or on where exactly the cut falls.
    QJsonParseError error{};
    QJsonDocument::fromJson(typed.left(40), &error);
    QVERIFY(error.error != QJsonParseError::NoError);
    QCOMPARE(ReadMessage(path), QStringLiteral("Cannot read set-up \"%1\": it is not JSON: %2 at offset %3")
                                    .arg(where, error.errorString())
                                    .arg(error.offset));
    QCOMPARE(ReadMessage(Written(where, "")),
             QStringLiteral("Cannot read set-up \"%1\": it is not JSON: illegal value at offset 0").arg(where));
}

// Over 1 MB is refused before it is parsed, and a set-up that would be
// larger is not saved.
void TestKvset::sizeLimit()
{
    const QString path = dir_.filePath("huge.kvset");
    QByteArray bytes = Json(TypedObject());
    // Spaces before the last brace keep the JSON valid, so size is its one fault. For a file of
    // 1000 bytes, 1048576 - 1000 + 1 gives 1047577 spaces and a total of 1048577, one byte over
    // the limit.
    bytes.insert(bytes.lastIndexOf('}'), QByteArray(setup::kMaxSetupBytes - bytes.size() + 1, ' '));
    QCOMPARE(bytes.size(), setup::kMaxSetupBytes + 1);
    Written(path, bytes);
    // The message says "file" and not "set-up", because the refusal comes from reading the file,
    // before its content is looked at.
    QCOMPARE(ReadMessage(path), "Cannot read file \"" + QDir::toNativeSeparators(path) +
                                    "\": it is larger than 1 MB (1048576 bytes), the most this program reads");
    // The byte removed is the line break that toJson puts after the closing brace, so the object
    // stays whole and the file has exactly the largest size allowed.
    bytes.chop(1);
    Written(path, bytes);
    QCOMPARE(ReadMessage(path), QStringLiteral("(opened)"));

    setup::Setup big = Typed();
    QStringList lines = CourseLines();
    // The count of extra points must rise with the records added. One such as "Extra point 12345"
    // with its four values takes 38 bytes in quotes and commas, so 30000 come to about 1.1 million
    // bytes even without indentation.
    lines[14] = "30000";
    for (int k = 0; k < 30000; ++k)
        lines << QStringLiteral("Extra point %1").arg(k) << "50"
              << "50"
              << "0"
              << "0";
    big.course = Course(lines);
    const QString bigPath = dir_.filePath("big.kvset");
    QVERIFY_THROWS_EXCEPTION(setup::SetupError, setup::WriteSetupFile(bigPath, big));
    QVERIFY(!QFile::exists(bigPath));
}

// Saving checks as opening does: nothing is written, the old file stays.
void TestKvset::savingRefusesWhatWouldNotOpen()
{
    // A folder of its own, because the last check lists everything in it, hidden files included: a
    // temporary file left by the refused save would show up beside kept.kvset.
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.kvset");
    setup::WriteSetupFile(path, Typed());
    const QByteArray before = plat::ReadFileBytes(path);
    setup::Setup s = Typed();
    s.latitude = "55.61,000 N";
    // SetupFault gives the bare fault. Saving puts its own prefix with the path before the same
    // text, as the comparison below shows.
    QCOMPARE(setup::SetupFault(s), QString("inputs.latitude \"55.61,000 N\" is refused: Minutes are out of range"));
    // Caught by hand because the text is compared too. QFAIL leaves the test, so the line after
    // the write is reached just when nothing was thrown.
    try {
        setup::WriteSetupFile(path, s);
        QFAIL("saved");
    } catch (const setup::SetupError& e) {
        QCOMPARE(e.text(), "Cannot save set-up \"" + QDir::toNativeSeparators(path) +
                               "\": inputs.latitude \"55.61,000 N\" is refused: Minutes are out of range");
    }
    QCOMPARE(plat::ReadFileBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.kvset"});
}

void TestKvset::courseFileState_data()
{
    QTest::addColumn<QString>("coursePath");  // the set-up's path, relative to the test folder or absolute
    QTest::addColumn<QByteArray>("file");     // what lies there; empty for nothing
    QTest::addColumn<setup::CourseFileState>("state");

    // join puts breaks between the lines, so the final one is added by hand. The CR LF row drops
    // it again, which covers both another kind of line break and a last line without one.
    const QByteArray lf = CourseLines().join('\n').toUtf8() + '\n';
    QByteArray crlf = CourseLines().join("\r\n").toUtf8() + "\r\n";
    QTest::newRow("same, LF") << "courses/test.crs" << lf << setup::CourseFileState::Same;
    QTest::newRow("same, CR LF, no final break")
        << "courses/test.crs" << crlf.chopped(2) << setup::CourseFileState::Same;
    // The temporary folder does not exist yet when the rows are made, so this word stands for its
    // path and courseFileState puts the real one in.
    QTest::newRow("same, absolute path") << "ABSOLUTE" << lf << setup::CourseFileState::Same;
    QTest::newRow("missing") << "courses/test.crs" << QByteArray() << setup::CourseFileState::Missing;
    QTest::newRow("a directory there") << "courses" << QByteArray() << setup::CourseFileState::Missing;
    // replace works in place, so it is given a copy; lf is still needed unchanged by the row after
    // this one.
    QTest::newRow("one value changed") << "courses/test.crs" << QByteArray(lf).replace("93.5", "93.6")
                                       << setup::CourseFileState::Changed;
    // Lines after the last record are allowed in a course, yet they count as a difference from the
    // stored one.
    QTest::newRow("a line added") << "courses/test.crs" << lf + "more\n" << setup::CourseFileState::Changed;
    QTest::newRow("no longer a course") << "courses/test.crs" << QByteArray("junk\n")
                                        << setup::CourseFileState::Changed;
}

void TestKvset::courseFileState()
{
    QFETCH(QString, coursePath);
    QFETCH(QByteArray, file);
    QFETCH(setup::CourseFileState, state);
    // A new folder for each row, so a course file written for an earlier row cannot be found by
    // one that expects nothing there.
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath("courses"));
    if (!file.isEmpty())
        Written(base.filePath("courses/test.crs"), file);
    setup::Setup s = Typed();
    s.coursePath = coursePath == "ABSOLUTE" ? base.filePath("courses/test.crs") : coursePath;
    QCOMPARE(setup::CompareCourseFile(s, base.path()), state);
    // A relative path is looked up from the base folder and an absolute one stays as it is, so
    // both kinds of row lead to the same file.
    const QString expected = coursePath == "ABSOLUTE" ? "courses/test.crs" : coursePath;
    QCOMPARE(setup::CourseFilePath(s, base.path()), QDir::toNativeSeparators(base.filePath(expected)));
}

QTEST_GUILESS_MAIN(TestKvset)
#include "tst_kvset.moc"
