// kelvane-calc --setup run as a process: a saved set-up gives the grid its
// inputs typed as options give, options override it, the stored course
// stands in for a missing or changed course file, and a refused set-up is
// refused as a typed input is.
#include "course/course.h"
#include "course/lengths.h"
#include "platform/convert.h"
#include "setup/setup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString Bundled(const QString& name)
{
    return qEnvironmentVariable("KELVANE_SOURCE_DIR") + "/courses/" + name;
}

course::CourseData Read(const QString& path)
{
    const course::CourseReadResult read = course::ReadCourseFile(path);
    if (!read.ok)
        qFatal("%s", qPrintable(read.message));
    return read.data;
}

// The inputs of a set-up typed as options, after the course file.
QStringList Options(const setup::Setup& s)
{
    return {"--wind",      s.wind,
            "--reference", s.reference,
            "--length",    s.length,
            "--unit",      s.unit == 0 ? "m" : "nm",
            "--format",    s.format == 0 ? "ddm" : "dms",
            "--lat",       s.latitude,
            "--lon",       s.longitude};
}

// A set-up of a bundled course: its last buoy as reference and a length
// from the middle of its choices.
setup::Setup SetupOf(const QString& file, const QString& wind, int unit, int format)
{
    setup::Setup s;
    s.courseName = file;
    s.coursePath = Bundled(file);
    s.course = Read(s.coursePath);
    s.wind = wind;
    s.reference = s.course.BuoyNames().constLast();
    const QStringList lengths = course::LengthItems(s.course.CourseHeader, unit);
    s.length = lengths[lengths.size() / 2];
    s.unit = unit;
    s.format = format;
    s.latitude = format == 0 ? "55.40,123 N" : "55.40.07,4 N";
    s.longitude = format == 0 ? "179.59,900 W" : "012.30.00,0 E";
    return s;
}

}  // namespace

class TestCalcSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void setupGivesTheTypedGrid_data();
    void setupGivesTheTypedGrid();
    void optionsOverrideTheSetup_data();
    void optionsOverrideTheSetup();
    void storedCourse_data();
    void storedCourse();
    void refused_data();
    void refused();

private:
    Result Run(const QStringList& args);
    QString Save(const setup::Setup& s, const QString& name = "saved.kvset");
    QTemporaryDir dir_;
};

void TestCalcSetup::initTestCase()
{
    QVERIFY(dir_.isValid());
    plat::SetDecimalSeparator(QLatin1Char('.'));
    if (!QFile::exists(Bundled("olympic-triangle.crs")))
        QSKIP("the bundled course library is not there");
}

Result TestCalcSetup::Run(const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    process.start(QStringLiteral(KELVANE_CALC_PATH), args);
    Result result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString TestCalcSetup::Save(const setup::Setup& s, const QString& name)
{
    const QString path = dir_.filePath(name);
    setup::WriteSetupFile(path, s);
    return path;
}

void TestCalcSetup::setupGivesTheTypedGrid_data()
{
    QTest::addColumn<setup::Setup>("saved");
    QTest::addColumn<QStringList>("extra");  // options given to both runs
    QTest::newRow("olympic triangle, m, ddm") << SetupOf("olympic-triangle.crs", "225", 0, 0) << QStringList();
    QTest::newRow("trapezoid, nm, dms, csv") << SetupOf("trapezoid.crs", "0", 1, 1) << QStringList{"--output", "csv"};
    QTest::newRow("windward-leeward, wind 360, bearings")
        << SetupOf("windward-leeward.crs", "360", 0, 0) << QStringList{"--bearings"};
}

void TestCalcSetup::setupGivesTheTypedGrid()
{
    QFETCH(setup::Setup, saved);
    QFETCH(QStringList, extra);
    const Result typed = Run(QStringList{saved.coursePath} + Options(saved) + extra);
    QCOMPARE(typed.exitCode, 0);
    const Result opened = Run(QStringList{"--setup", Save(saved)} + extra);
    QCOMPARE(opened.err, QByteArray());
    QCOMPARE(opened.exitCode, 0);
    QCOMPARE(opened.out, typed.out);
    QVERIFY(typed.out.count('\n') > saved.course.BuoyCount());
}

void TestCalcSetup::optionsOverrideTheSetup_data()
{
    QTest::addColumn<QStringList>("options");  // given with --setup
    QTest::newRow("wind") << QStringList{"--wind", "90"};
    QTest::newRow("wind range") << QStringList{"--wind", "0:20:10"};
    QTest::newRow("reference") << QStringList{"--reference", "3 Leeward"};
    QTest::newRow("unit and length") << QStringList{"--unit", "nm", "--length", "1.5"};
    QTest::newRow("format and positions")
        << QStringList{"--format", "dms", "--lat", "10.00.00,0 S", "--lon", "010.00.00,0 W"};
}

// With --setup, each option given replaces that input alone.
void TestCalcSetup::optionsOverrideTheSetup()
{
    QFETCH(QStringList, options);
    const setup::Setup saved = SetupOf("olympic-triangle.crs", "225", 0, 0);
    QStringList typed = Options(saved);
    for (qsizetype i = 0; i < options.size(); i += 2)
        typed[typed.indexOf(options[i]) + 1] = options[i + 1];
    const Result expected = Run(QStringList{saved.coursePath} + typed);
    QCOMPARE(expected.exitCode, 0);
    const Result r = Run(QStringList{"--setup", Save(saved)} + options);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected.out);
}

void TestCalcSetup::storedCourse_data()
{
    QTest::addColumn<QString>("state");         // what lies at the set-up's course path
    QTest::addColumn<bool>("courseFileGiven");  // the changed file given as COURSEFILE
    QTest::addColumn<QByteArray>("note");
    QTest::newRow("same") << "same" << false << QByteArray();
    QTest::newRow("missing")
        << "missing" << false
        << QByteArray("kelvane-calc: the course file \"PATH\" is missing; using the course the set-up holds\n");
    QTest::newRow("changed") << "changed" << false
                             << QByteArray(
                                    "kelvane-calc: the course file \"PATH\" has changed since the set-up was saved; "
                                    "using the course the set-up holds\n");
    QTest::newRow("changed, given as COURSEFILE") << "changed" << true << QByteArray();
}

// The set-up's course is the stored one, whatever became of the file;
// a COURSEFILE given replaces it.
void TestCalcSetup::storedCourse()
{
    QFETCH(QString, state);
    QFETCH(bool, courseFileGiven);
    QFETCH(QByteArray, note);
    setup::Setup saved = SetupOf("olympic-triangle.crs", "45", 0, 0);
    const Result original = Run(QStringList{saved.coursePath} + Options(saved));
    QCOMPARE(original.exitCode, 0);

    // A relative path, taken from the working directory.
    saved.coursePath = "course.crs";
    const QString path = dir_.filePath(saved.coursePath);
    QFile::remove(path);
    QStringList lines = saved.course.Lines();
    if (state != "missing") {
        if (state == "changed")
            lines[16] = "0";  // the first buoy's x
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((lines.join("\r\n") + "\r\n").toUtf8());
    }
    const QString saveFile = Save(saved);
    const Result r =
        Run(QStringList{"--setup", saveFile} + (courseFileGiven ? QStringList{"course.crs"} : QStringList()));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray(note).replace("PATH", QDir::toNativeSeparators(path).toUtf8()));
    if (courseFileGiven) {
        const Result changed = Run(QStringList{"course.crs"} + Options(saved));
        QCOMPARE(r.out, changed.out);
        QVERIFY(r.out != original.out);
    } else {
        QCOMPARE(r.out, original.out);
    }
    QFile::remove(path);
}

void TestCalcSetup::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");     // the set-up file; empty for a typed set-up with no wind
    QTest::addColumn<QStringList>("options");  // after --setup FILE
    QTest::addColumn<QByteArray>("message");   // on stderr, FILE for the file's path
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << QStringList()
                              << QByteArray(
                                     "Cannot read set-up \"FILE\": it is not JSON: unterminated object at offset 14\n");
    QTest::newRow("wind 361") << QByteArray() << QStringList{"--wind", "361"}
                              << QByteArray("Must be between 0 and 360 degress\n");
    QTest::newRow("no wind in the set-up or given")
        << QByteArray() << QStringList() << QByteArray("Some data is missing or wrong\n");
}

// A refused set-up, or inputs it leaves refused, exit with 2 and print nothing.
void TestCalcSetup::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    QString file = dir_.filePath("refused.kvset");
    if (bytes.isEmpty()) {
        setup::Setup s = SetupOf("olympic-triangle.crs", "", 0, 0);
        file = Save(s, "refused.kvset");
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    const Result r = Run(QStringList{"--setup", file} + options);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QByteArray(message).replace("FILE", QDir::toNativeSeparators(file).toUtf8()));
}

QTEST_GUILESS_MAIN(TestCalcSetup)
#include "tst_calcsetup.moc"
