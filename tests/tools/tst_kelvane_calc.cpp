// kelvane-calc run as a process: its three outputs, the length list, every
// refused input with its message and exit status 2, usage errors, help and version,
// and --gps against a real gpsd (gpsfake) and an NMEA server of the test.
//
// The fixture course data/small.crs has the buoys Start (100,150),
// "Windward, top" (100,50) and 'Gate "A" & <B>' (150,150) and an extra point
// Boat. With Start at 55.40,000 N 009.05,000 E, wind 0 and 1852 m, Windward
// lies one minute north and the gate half a mile east, which is
// 0.5 / cos(55.6667 deg) = 0.88651 minutes of longitude.
#include "calc/calculation.h"
#include "course/course.h"
#include "course/lengths.h"
#include "geo/position.h"
#include "geodesy/geodsolve.h"
#include "gps/gpstest.h"
#include "platform/convert.h"
#include "platform/version.h"
#include "support/writeprotect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

const QString kFixture = QStringLiteral(KELVANE_TOOLS_DATA "/small.crs");

// The calculation arguments after the course file, with one value replaced.
QStringList CalcArgs(const QString& option = {}, const QString& value = {})
{
    QStringList args = {"--wind", "0",     "--reference", "Start", "--length",
                        "1852",   "--lat", "55.40,000 N", "--lon", "09.05,000 E"};
    if (!option.isEmpty()) {
        const qsizetype i = args.indexOf(option);
        if (i >= 0)
            args[i + 1] = value;
        else
            args << option << value;
    }
    return args;
}

// With --bearings: GeodSolve gives 1855.598 m at 0 deg to Windward,
// 930.296 m at 89.994 deg to the gate, 2075.651 m at 153.372 deg from
// Windward to the gate.
const char kBearings[] =
    "Name of Buoy\tLattitude\tLongtitude\tTrue bearing\tDistance (M)\n"
    "Start\t55.40,000 N\t09.05,000 E\t-\t0\n"
    "Windward, top\t55.41,000 N\t09.05,000 E\t0.0\t1856\n"
    "Gate \"A\" & <B>\t55.40,000 N\t09.05,887 E\t90.0\t930\n"
    "\n"
    "From\tTo\tTrue bearing\tDistance (M)\n"
    "Start\tWindward, top\t0.0\t1856\n"
    "Windward, top\tGate \"A\" & <B>\t153.4\t2076\n"
    "Total\t\t\t3931\n"
    "\n"
    "Name of Buoy\tFlat-earth difference (M)\n"
    "Start\t0.0\n"
    "Windward, top\t3.6\n"
    "Gate \"A\" & <B>\t4.3\n"
    "flat-earth difference: up to 4.3 m\n";

const char kGrid[] =
    "Name of Buoy\tLattitude\tLongtitude\n"
    "Start\t55.40,000 N\t09.05,000 E\n"
    "Windward, top\t55.41,000 N\t09.05,000 E\n"
    "Gate \"A\" & <B>\t55.40,000 N\t09.05,887 E\n";

// The file type of `path` (links followed), or 0 when there is none.
mode_t TypeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Reads a named pipe in a thread: opens it, waiting for the writer, and
// reads until the writer closes it. A writer that never came is stood in
// for at the end, so that the thread always ends.
class PipeReader {
public:
    explicit PipeReader(const QString& path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            for (ssize_t n = 1; fd >= 0 && n != 0;) {
                n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    bytes_.append(buffer, n);
                else if (n < 0 && errno != EINTR)
                    break;
            }
            if (fd >= 0)
                ::close(fd);
            done_ = true;
        });
    }
    ~PipeReader() { Finish(); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    QByteArray Finish()
    {
        if (thread_.joinable()) {
            if (!done_) {
                // Through the pipe kept open, as its name may be another file by now.
                const QByteArray kept = "/proc/self/fd/" + QByteArray::number(pipe_);
                const int fd = ::open(kept.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            thread_.join();
        }
        if (pipe_ >= 0)
            ::close(pipe_);
        pipe_ = -1;
        return bytes_;
    }

private:
    QByteArray path_;
    int pipe_ = ::open(path_.constData(), O_PATH | O_CLOEXEC);
    QByteArray bytes_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A GPX without its time stamp, which differs between two runs.
QByteArray WithoutTime(QByteArray gpx)
{
    const qsizetype start = gpx.indexOf("<time>");
    const qsizetype end = gpx.indexOf("</time>");
    if (start >= 0 && end > start)
        gpx.remove(start, end + 7 - start);
    return gpx;
}

// The names in `dir` as the system gives them, bytes and all.
QList<QByteArray> RawEntries(const QString& dir)
{
    QList<QByteArray> names;
    if (DIR* d = ::opendir(QFile::encodeName(dir).constData())) {
        while (const dirent* entry = ::readdir(d))
            names << QByteArray(entry->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class TestKelvaneCalc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outputs_data();
    void outputs();
    void dmsFormatIsTheWindowsGrid();
    void bearingsAgreeWithGeodSolve_data();
    void bearingsAgreeWithGeodSolve();
    void refused_data();
    void refused();
    void usageErrors_data();
    void usageErrors();
    void help();
    void gpx_data();
    void gpx();
    void windRangeBlocksAreSingleRuns_data();
    void windRangeBlocksAreSingleRuns();
    void windRangeGpxNamesEachWind();
    void pdfHoldsEveryPosition_data();
    void pdfHoldsEveryPosition();
    void outputFileTakesTheOutput();
    void refusedRangesAndFilesWriteNothing_data();
    void refusedRangesAndFilesWriteNothing();
    void largeCribSheetStreamsInBoundedMemory_data();
    void largeCribSheetStreamsInBoundedMemory();
    void readOnlyFileIsKept();
    void pipesAndDevicesGetTheOutput_data();
    void pipesAndDevicesGetTheOutput();
    void outputOverItsInputIsRefused_data();
    void outputOverItsInputIsRefused();
    void fullToolComesOnlyFromTheProgramsFolder_data();
    void fullToolComesOnlyFromTheProgramsFolder();
    void fileNamesThatAreNotUtf8_data();
    void fileNamesThatAreNotUtf8();
    void version();
    void unreadableCourseFile_data();
    void unreadableCourseFile();
    void failedStandardOutputIsAnError_data();
    void failedStandardOutputIsAnError();
    void gpxNearThePolesAndAcrossTheDateLineReadsInGpsbabel_data();
    void gpxNearThePolesAndAcrossTheDateLineReadsInGpsbabel();
    void gpsPrintsTheFix_data();
    void gpsPrintsTheFix();
    void gpsReferenceIsWhatTypingTheTextsGives();
    void gpsTakesAFixOnlyWhenThreeInARowAgree_data();
    void gpsTakesAFixOnlyWhenThreeInARowAgree();
    void gpsWithoutFixExitsWithStatus3_data();
    void gpsWithoutFixExitsWithStatus3();
    void gpsPositionWithoutSourceAsksTheDefaultGpsd_data();
    void gpsPositionWithoutSourceAsksTheDefaultGpsd();

private:
    Result Run(const QStringList& args, const QString& locale = QStringLiteral("C.UTF-8"),
               const QString& standardOutput = {}, rlim_t addressSpace = RLIM_INFINITY);
    // A course of `buoys` buoys B0, B1, ... in the test's folder, made once.
    QString ManyBuoys(int buoys);
    // The same while this process's event loop runs (for a server of the test).
    Result RunWithEvents(const QStringList& args);
    // `program` with arguments that are bytes, as the system passes them,
    // under C.UTF-8.
    Result RunBytes(const QByteArray& program, const QList<QByteArray>& args);
    // A copy of kelvane-calc in a folder of its own, without kelvane-calc-full.
    QString LoneTool();
    // Why /proc cannot be hidden from a program here, "" when it can.
    QString HideProcReason();
    QTemporaryDir dir_;
};

Result TestKelvaneCalc::Run(const QStringList& args, const QString& locale, const QString& standardOutput,
                            rlim_t addressSpace)
{
    QProcess process;
    if (addressSpace != RLIM_INFINITY)
        process.setChildProcessModifier([addressSpace] {
            const struct rlimit limit {
                addressSpace, addressSpace
            };
            ::setrlimit(RLIMIT_AS, &limit);
        });
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(env);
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

QString TestKelvaneCalc::ManyBuoys(int buoys)
{
    const QString path = dir_.filePath(QStringLiteral("buoys-%1.crs").arg(buoys));
    if (QFile::exists(path))
        return path;
    QByteArray text = "Many buoys\r\n0\r\n1\r\n500\r\n100\r\n3000\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n100\r\n" +
                      QByteArray::number(buoys) + "\r\n0\r\n";
    for (int k = 0; k < buoys; ++k)
        text += "B" + QByteArray::number(k) + "\r\n" + QByteArray::number(50 + (k * 7) % 200) + "\r\n" +
                QByteArray::number(30 + (k * 13) % 150) + "\r\n0\r\n0\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

Result TestKelvaneCalc::RunWithEvents(const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    process.start(QStringLiteral(KELVANE_CALC_PATH), args);
    Result result;
    if (!process.waitForStarted(10000))
        return result;
    for (int i = 0; i < 3000 && process.state() != QProcess::NotRunning; ++i)
        QTest::qWait(10);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

Result TestKelvaneCalc::RunBytes(const QByteArray& program, const QList<QByteArray>& args)
{
    const QByteArray out = QFile::encodeName(dir_.filePath(QStringLiteral("run.out")));
    const QByteArray err = QFile::encodeName(dir_.filePath(QStringLiteral("run.err")));
    QList<QByteArray> all = QList<QByteArray>{program} + args;
    std::vector<char*> argv;
    for (QByteArray& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QList<QByteArray> env{"LC_ALL=C.UTF-8"};
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("LC_ALL="))
            env << QByteArray(*e);
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(dir_.path()).constData());
    pid_t pid = 0;
    Result result;
    const int started = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    for (const auto& [name, bytes] : {std::pair{out, &result.out}, std::pair{err, &result.err}}) {
        QFile file(QFile::decodeName(name));
        if (file.open(QIODevice::ReadOnly))
            *bytes = file.readAll();
        file.remove();
    }
    return result;
}

QString TestKelvaneCalc::LoneTool()
{
    const QString lone = dir_.filePath(QStringLiteral("lone/kelvane-calc"));
    if (!QFile::exists(lone)) {
        QDir().mkpath(QFileInfo(lone).path());
        QFile::copy(QStringLiteral(KELVANE_CALC_PATH), lone);
        QFile::setPermissions(lone, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return lone;
}

QString TestKelvaneCalc::HideProcReason()
{
#ifdef __SANITIZE_ADDRESS__
    return QStringLiteral("the sanitizers of this build need /proc");
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return QStringLiteral("unshare is not installed");
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "sh", "-c",
                                            "mount -t tmpfs none /proc && test ! -e /proc/self/exe"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("cannot hide /proc in a mount namespace here: ") +
               QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    return {};
}

void TestKelvaneCalc::initTestCase()
{
    QVERIFY(dir_.isValid());
    auto write = [&](const QString& name, const QStringList& lines) {
        QFile file(dir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    };
    QStringList header = {"Short", "0", "1", "500", "250", "2000", "0", "0", "0", "0", "0", "0", "100", "2"};
    write(QStringLiteral("short.crs"), header);  // 14 lines
    header << "1";
    QStringList records;
    for (int i = 0; i < 14; ++i)
        records << QString::number(100 + i);
    write(QStringLiteral("baddata.crs"), header + records);  // 29 lines, 30 needed
    write(QStringLiteral("long.crs"),
          {"Long",  "0",   "1",   "1000", "1000", "20000",    "0",   "0",   "0", "0", "0",   "0",   "100", "5", "0",
           "Start", "100", "150", "0",    "0",    "Windward", "100", "50",  "0", "0", "Pin", "100", "150", "0", "0",
           "Gate",  "150", "150", "0",    "0",    "Leeward",  "60",  "190", "0", "0"});
}

void TestKelvaneCalc::outputs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray csv =
        "Name of Buoy,Lattitude,Longtitude\r\n"
        "Start,\"55.40,000 N\",\"09.05,000 E\"\r\n"
        "\"Windward, top\",\"55.41,000 N\",\"09.05,000 E\"\r\n"
        "\"Gate \"\"A\"\" & <B>\",\"55.40,000 N\",\"09.05,887 E\"\r\n";
    const QString c = QStringLiteral("C.UTF-8");
    const QString de = QStringLiteral("de_DE.UTF-8");

    QTest::newRow("grid by default") << QStringList{kFixture} + CalcArgs() << c << QByteArray(kGrid);
    QTest::newRow("grid") << QStringList{kFixture} + CalcArgs("--output", "grid") << c << QByteArray(kGrid);
    QTest::newRow("csv") << QStringList{kFixture} + CalcArgs("--output", "csv") << c << csv;
    QTest::newRow("one mile typed in miles")
        << QStringList{kFixture, "--unit", "nm"} + CalcArgs("--length", "1") << c << QByteArray(kGrid);
    QTest::newRow("one mile with the locale's comma")
        << QStringList{kFixture, "--unit", "nm"} + CalcArgs("--length", "1,0") << de << QByteArray(kGrid);
    QTest::newRow("wind 360 is wind 0") << QStringList{kFixture} + CalcArgs("--wind", "360") << c << QByteArray(kGrid);
    QTest::newRow("option=value form") << QStringList{kFixture,        "--wind=0",          "--reference=Start",
                                                      "--length=1852", "--lat=55.40,000 N", "--lon=09.05,000 E"}
                                       << c << QByteArray(kGrid);

    QTest::newRow("bearings") << QStringList{kFixture, "--bearings"} + CalcArgs() << c << QByteArray(kBearings);
    QTest::newRow("bearings, an empty variation")
        << QStringList{kFixture, "--bearings", "--variation", ""} + CalcArgs() << c << QByteArray(kBearings);
    QTest::newRow("bearings with a variation, csv in miles")
        << QStringList{kFixture, "--bearings", "--variation", "3.5 w", "--output", "csv", "--unit", "nm"} +
               CalcArgs("--length", "1")
        << c
        << QByteArray(
               "Name of Buoy,Lattitude,Longtitude,True bearing,Magnetic bearing,Distance (NM)\r\n"
               "Start,\"55.40,000 N\",\"09.05,000 E\",-,-,0.000\r\n"
               "\"Windward, top\",\"55.41,000 N\",\"09.05,000 E\",0.0,3.5,1.002\r\n"
               "\"Gate \"\"A\"\" & <B>\",\"55.40,000 N\",\"09.05,887 E\",90.0,93.5,0.502\r\n"
               "\r\n"
               "From,To,True bearing,Magnetic bearing,Distance (NM)\r\n"
               "Start,\"Windward, top\",0.0,3.5,1.002\r\n"
               "\"Windward, top\",\"Gate \"\"A\"\" & <B>\",153.4,156.9,1.121\r\n"
               "Total,,,,2.123\r\n"
               "\r\n"
               "Name of Buoy,Flat-earth difference (M)\r\n"
               "Start,0.0\r\n"
               "\"Windward, top\",3.6\r\n"
               "\"Gate \"\"A\"\" & <B>\",4.3\r\n"
               "flat-earth difference: up to 4.3 m\r\n");
    QTest::newRow("bearings in a comma locale")
        << QStringList{kFixture, "--bearings", "--variation", "2,5 E"} + CalcArgs() << de
        << QByteArray(kBearings)
               .replace("True bearing\tDistance", "True bearing\tMagnetic bearing\tDistance")
               .replace("\t-\t0\n", "\t-\t-\t0\n")
               .replace("\t0.0\t1856\n", "\t0,0\t357,5\t1856\n")
               .replace("\t90.0\t930\n", "\t90,0\t87,5\t930\n")
               .replace("\t153.4\t2076\n", "\t153,4\t150,9\t2076\n")
               .replace("Total\t\t\t3931", "Total\t\t\t\t3931")
               .replace("\t0.0\n", "\t0,0\n")
               .replace("3.6", "3,6")
               .replace("4.3", "4,3");

    QTest::newRow("lengths in meters") << QStringList{kFixture, "--lengths"} << c
                                       << QByteArray("500\n750\n1000\n1250\n1500\n1750\n2000\n");
    QTest::newRow("lengths in miles") << QStringList{kFixture, "--lengths", "--unit", "nm"} << c
                                      << QByteArray("0.269\n0.404\n0.539\n0.674\n0.809\n0.944\n1.079\n");
    QTest::newRow("lengths in miles, comma locale") << QStringList{kFixture, "--lengths", "--unit", "nm"} << de
                                                    << QByteArray("0,269\n0,404\n0,539\n0,674\n0,809\n0,944\n1,079\n");
}

void TestKelvaneCalc::outputs()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(QByteArray, expected);

    const Result r = Run(args, locale);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected);
}

// The tool's grid in the other format is the window's calculation on the
// same inputs, text for text.
void TestKelvaneCalc::dmsFormatIsTheWindowsGrid()
{
    const QString lat = QStringLiteral("55.40.30,5 N");
    const QString lon = QStringLiteral("09.05.07,2 E");
    const Result r = Run(QStringList{kFixture, "--format", "dms"} + CalcArgs("--lat", lat) +
                         QStringList{"--lon", lon, "--wind", "217"});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);

    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseReadResult read = course::ReadCourseFile(kFixture);
    QVERIFY(read.ok);
    calc::CalcInput input;
    input.course = &read.data;
    input.wind = 217;
    input.reference = QStringLiteral("Start");
    input.buoyNames = QStringList{"Start", "Windward, top", "Gate \"A\" & <B>"};
    input.lengthNM = course::LengthToNM(1852, 0);
    input.refLatitude = geo::ParsePosition(lat, false, 1);
    input.refLongitude = geo::ParsePosition(lon, true, 1);
    input.format = 1;
    const calc::GridModel grid = calc::CalculateGrid(input);
    QByteArray expected;
    for (int row = 0; row < grid.RowCount(); ++row)
        expected += (grid.Cell(0, row) + '\t' + grid.Cell(1, row) + '\t' + grid.Cell(2, row) + '\n').toUtf8();
    QCOMPARE(r.out, expected);
    QVERIFY(r.out.contains("Start\t55.40.30,4 N\t"));  // a format 1 text comes back a tenth lower
}

// The bearings and distances the tool prints agree with GeodSolve from the
// positions it prints, to the last digit shown.
void TestKelvaneCalc::bearingsAgreeWithGeodSolve_data()
{
    QTest::addColumn<QStringList>("args");
    const QString course = dir_.filePath("long.crs");
    auto args = [&](const QString& wind, const QString& length, const QString& lat, const QString& lon) {
        return QStringList{course,     "--bearings", "--wind", wind, "--reference", "Start",
                           "--length", length,       "--lat",  lat,  "--lon",       lon};
    };
    QTest::newRow("1 NM course") << args("237", "1852", "55.40,123 N", "009.05,120 E");
    QTest::newRow("course across the 180th meridian") << args("80", "9000", "16.30,000 S", "179.59,500 E");
    QTest::newRow("course across the 180th meridian, west") << args("280", "9000", "16.30,000 S", "179.59,500 W");
    QTest::newRow("reference at 89 north") << args("45", "5000", "89.00,000 N", "000.00,000 E");
    QTest::newRow("10 NM course") << args("200", "18520", "43.12,500 N", "005.18,250 E");
    QTest::newRow("10 NM course, miles") << args("200", "10", "43.12,500 N", "005.18,250 E") +
                                                QStringList{"--unit", "nm"};
    QTest::newRow("seconds format") << args("10", "3000", "60.10.30,5 N", "024.55.00,0 E") +
                                           QStringList{"--format", "dms"};
}

void TestKelvaneCalc::bearingsAgreeWithGeodSolve()
{
    if (!geodsolve::Available())
        QSKIP(geodsolve::kMissing);
    QFETCH(QStringList, args);
    const bool miles = args.contains(QStringLiteral("nm"));
    const Result r = Run(args);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    const QStringList sections = QString::fromUtf8(r.out).split(QStringLiteral("\n\n"));
    QCOMPARE(sections.size(), 3);
    QList<QStringList> rows, legs;
    for (const QString& line : sections[0].split('\n').mid(1))
        rows << line.split('\t');
    for (const QString& line : sections[1].split('\n').mid(1))
        legs << line.split('\t');
    QCOMPARE(rows.size(), 5);
    QCOMPARE(legs.size(), 5);  // four legs and the total

    QList<std::array<double, 2>> at;
    for (const QStringList& row : rows) {
        QCOMPARE(row.size(), 5);
        const std::optional<double> lat = geodsolve::Degrees(row[1]), lon = geodsolve::Degrees(row[2]);
        QVERIFY2(lat && lon, qPrintable(row.join(' ')));
        at.append({*lat, *lon});
    }
    QList<std::array<double, 4>> problems;
    QList<QStringList> printed;  // bearing and distance texts
    for (qsizetype k = 0; k < rows.size(); ++k) {
        problems.append({at[0][0], at[0][1], at[k][0], at[k][1]});
        printed.append(rows[k].mid(3, 2));
    }
    for (qsizetype k = 0; k + 1 < rows.size(); ++k) {
        problems.append({at[k][0], at[k][1], at[k + 1][0], at[k + 1][1]});
        printed.append(legs[k].mid(2, 2));
    }
    const QList<geodsolve::Inverse> expected = geodsolve::Inverses(problems);
    QCOMPARE(expected.size(), problems.size());
    double total = 0;
    for (qsizetype i = 0; i < problems.size(); ++i) {
        const QString where = QStringLiteral("line %1: %2 %3, GeodSolve %4 deg %5 m")
                                  .arg(i)
                                  .arg(printed[i][0], printed[i][1])
                                  .arg(expected[i].bearing, 0, 'f', 4)
                                  .arg(expected[i].distance, 0, 'f', 3);
        const double shown = printed[i][1].toDouble() * (miles ? 1852 : 1);
        QVERIFY2(std::fabs(shown - expected[i].distance) <= (miles ? 0.926 : 0.5) + 1e-6, qPrintable(where));
        if (expected[i].distance == 0)
            QVERIFY2(printed[i][0] == QLatin1String("-"), qPrintable(where));
        else
            QVERIFY2(geodsolve::BearingGap(printed[i][0].toDouble(), expected[i].bearing) <= 0.05 + 1e-9,
                     qPrintable(where));
        if (i >= rows.size())
            total += expected[i].distance;
    }
    QVERIFY(std::fabs(legs.last().last().toDouble() * (miles ? 1852 : 1) - total) <= (miles ? 0.926 : 0.5) + 1e-6);
    QVERIFY(sections[2].contains(QLatin1String("flat-earth difference: up to ")));
}

void TestKelvaneCalc::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message");

    const QString c = QStringLiteral("C.UTF-8");
    const QString tmp = dir_.path();
    const QStringList calc = CalcArgs();

    QTest::newRow("course file missing") << QStringList{"missing.crs"} + calc << c
                                         << "Cannot open file \"" + QDir(tmp).filePath("missing.crs") + "\".";
    QTest::newRow("course file with a bad header")
        << QStringList{"short.crs"} + calc << c
        << "Coursefile: " + QDir(tmp).filePath("short.crs") + " contains a bad header";
    QTest::newRow("course file with bad data")
        << QStringList{"baddata.crs", "--lengths"} << c
        << "Coursefile: " + QDir(tmp).filePath("baddata.crs") + " contains bad data";

    const QString windNumber = QStringLiteral("Must be a number between 0 and 360");
    const QString windRange = QStringLiteral("Must be between 0 and 360 degress");
    QTest::newRow("wind not a number") << QStringList{kFixture} + CalcArgs("--wind", "1a") << c << windNumber;
    QTest::newRow("wind in hexadecimal") << QStringList{kFixture} + CalcArgs("--wind", "$10") << c << windNumber;
    QTest::newRow("wind 361") << QStringList{kFixture} + CalcArgs("--wind", "361") << c << windRange;
    QTest::newRow("wind -1") << QStringList{kFixture} + CalcArgs("--wind", "-1") << c << windRange;
    QTest::newRow("wind empty") << QStringList{kFixture} + CalcArgs("--wind", "") << c
                                << "Some data is missing or wrong";
    QTest::newRow("wind checked before the reference")
        << QStringList{kFixture, "--reference", "x"} + CalcArgs("--wind", "x") << c << windNumber;

    const QString choose = QStringLiteral("Please choose from drop down list");
    QTest::newRow("reference in other letter case")
        << QStringList{kFixture} + CalcArgs("--reference", "start") << c << choose;
    QTest::newRow("reference names an extra point")
        << QStringList{kFixture} + CalcArgs("--reference", "Boat") << c << choose;
    QTest::newRow("reference checked before the length")
        << QStringList{kFixture, "--length", "1"} + CalcArgs("--reference", "Nowhere") << c << choose;

    const QString range = QStringLiteral("Out of Range. Please chose between 500 and 2000");
    QTest::newRow("length below the first") << QStringList{kFixture} + CalcArgs("--length", "499") << c << range;
    QTest::newRow("length above the last") << QStringList{kFixture} + CalcArgs("--length", "2000.01") << c << range;
    QTest::newRow("length in miles below the first")
        << QStringList{kFixture, "--unit", "nm"} + CalcArgs("--length", "0.2") << c
        << "Out of Range. Please chose between 0.269 and 1.079";
    QTest::newRow("length not a number") << QStringList{kFixture} + CalcArgs("--length", "x") << c
                                         << "'x' is not a valid floating point value";
    QTest::newRow("length with a point in a comma locale")
        << QStringList{kFixture, "--unit", "nm"} + CalcArgs("--length", "1.0") << "de_DE.UTF-8"
        << "'1.0' is not a valid floating point value";
    QTest::newRow("length checked before the latitude")
        << QStringList{kFixture, "--lat", "x"} + CalcArgs("--length", "9999") << c << range;

    QTest::newRow("latitude shape, format 0") << QStringList{kFixture} + CalcArgs("--lat", "55.40,000N") << c
                                              << "Format: DD.MM,MMM X where X is N(orth) or S(outh)";
    QTest::newRow("latitude shape, format 1") << QStringList{kFixture, "--format", "dms"} + CalcArgs() << c
                                              << "Format: DD.MM.SS,S X where X is N(orth) or S(outh)";
    QTest::newRow("latitude letter") << QStringList{kFixture} + CalcArgs("--lat", "55.40,123 X") << c
                                     << "Please specify N for North or S for South";
    QTest::newRow("latitude degrees") << QStringList{kFixture} + CalcArgs("--lat", "90.00,000 N") << c
                                      << "Degress are out of range";
    QTest::newRow("latitude checked before the longitude")
        << QStringList{kFixture, "--lon", "x"} + CalcArgs("--lat", "89.60,000 N") << c << "Minutes are out of range";
    QTest::newRow("longitude letter") << QStringList{kFixture} + CalcArgs("--lon", "09.05,000 N") << c
                                      << "Please specify E for East or W for West";
    QTest::newRow("longitude shape, format 1")
        << QStringList{kFixture, "--format", "dms"} + CalcArgs("--lat", "55.40.30,5 N") +
               QStringList{"--lon", "9.05,000 E"}
        << c << "Format: DD.MM.SS,S X where X is E(ast) or W(est)";
    QTest::newRow("longitude seconds") << QStringList{kFixture, "--format", "dms"} + CalcArgs("--lat", "55.40.30,5 N") +
                                              QStringList{"--lon", "9.05.60,0 E"}
                                       << c << "Seconds are out of range";

    const QString variationFormat = QStringLiteral("Format: DDD.D X where X is E(ast) or W(est)");
    QTest::newRow("variation cannot be read")
        << QStringList{kFixture, "--bearings", "--variation", "3.5"} + calc << c << variationFormat;
    QTest::newRow("variation out of range") << QStringList{kFixture, "--bearings", "--variation", "181 W"} + calc << c
                                            << "Must be between 0 and 180 degrees";
    QTest::newRow("variation checked after the positions")
        << QStringList{kFixture, "--bearings", "--variation", "x"} + CalcArgs("--lat", "55.40,123 X") << c
        << "Please specify N for North or S for South";
}

void TestKelvaneCalc::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(QString, message);

    const Result r = Run(args, locale);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    const QString err = QString::fromUtf8(r.err);
    if (message.startsWith(QLatin1String("Cannot open file")))
        QVERIFY2(err.startsWith(message) && err.endsWith(QLatin1Char('\n')), qPrintable(err));
    else
        QCOMPARE(err, message + QLatin1Char('\n'));
}

void TestKelvaneCalc::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("no course file") << CalcArgs();
    QTest::newRow("two course files") << QStringList{kFixture, kFixture} + CalcArgs();
    QTest::newRow("longitude missing") << QStringList{kFixture,   "--wind", "0",     "--reference", "Start",
                                                      "--length", "1852",   "--lat", "55.40,000 N"};
    QTest::newRow("value missing at the end") << QStringList{kFixture} + CalcArgs() + QStringList{"--unit"};
    QTest::newRow("unknown option") << QStringList{kFixture, "--colour", "red"} + CalcArgs();
    QTest::newRow("unknown unit") << QStringList{kFixture, "--unit", "km"} + CalcArgs();
    QTest::newRow("unknown format") << QStringList{kFixture, "--format", "dd"} + CalcArgs();
    QTest::newRow("unknown output") << QStringList{kFixture, "--output", "xml"} + CalcArgs();
    QTest::newRow("lengths with calculation options") << QStringList{kFixture, "--lengths", "--wind", "0"};
    QTest::newRow("lengths with bearings") << QStringList{kFixture, "--lengths", "--bearings"};
    QTest::newRow("variation without bearings") << QStringList{kFixture, "--variation", "3 W"} + CalcArgs();
    QTest::newRow("bearings in gpx") << QStringList{kFixture, "--bearings", "--output", "gpx"} + CalcArgs();
    QTest::newRow("gps source not a source") << QStringList{"--gps", "localhost:gpsd"};
    QTest::newRow("gps alone with calculation options") << QStringList{"--gps", "--wind", "0"};
    QTest::newRow("gps with a course but no gps position")
        << QStringList{kFixture, "--gps", "localhost:2948"} + CalcArgs();
    QTest::newRow("baud without a device") << QStringList{"--gps", "localhost:2948", "--baud", "9600"};
    QTest::newRow("baud not a number") << QStringList{"--gps", "/dev/ttyUSB0", "--baud", "fast"};
    QTest::newRow("timeout not a number") << QStringList{"--gps", "--gps-timeout", "soon"};
    QTest::newRow("pdf without an output file") << QStringList{kFixture, "--output", "pdf"} + CalcArgs();
    QTest::newRow("bearings for a wind range") << QStringList{kFixture, "--bearings"} + CalcArgs("--wind", "0:10:5");
}

void TestKelvaneCalc::usageErrors()
{
    QFETCH(QStringList, args);
    const Result r = Run(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains("usage: kelvane-calc COURSEFILE"), r.err.constData());
}

void TestKelvaneCalc::help()
{
    const Result r = Run({"--help"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(r.out.startsWith("usage: kelvane-calc COURSEFILE --wind DEG --reference NAME --length VALUE"));
    QVERIFY(r.out.contains("--lengths"));
}

void TestKelvaneCalc::version()
{
    const Result r = Run({"--version"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, QByteArray("kelvane-calc ") + plat::kProgramVersion + '\n');
}

void TestKelvaneCalc::unreadableCourseFile_data()
{
    QTest::addColumn<QString>("file");     // a name in the test directory, or an absolute path
    QTest::addColumn<QString>("message");  // after the quoted path
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << ": it is a character device, not a regular file";
    QTest::newRow("/dev/urandom") << "/dev/urandom"
                                  << ": it is a character device, not a regular file";
    QTest::newRow("named pipe") << "pipe.crs"
                                << ": it is a named pipe, not a regular file";
    QTest::newRow("directory") << "folder.crs"
                               << ": it is a directory, not a regular file";
    QTest::newRow("over 16 MB") << "huge.crs"
                                << ": it is larger than 16 MB (16777216 bytes), the most this program reads";
    QTest::newRow("empty name") << ""
                                << ": no file name was given";
}

// Each read for ever, blocked or took gigabytes before; now one line on
// standard error, before anything is read, and nothing else.
void TestKelvaneCalc::unreadableCourseFile()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QString path = file;
    if (!file.isEmpty() && !file.startsWith(u'/')) {
        path = dir_.filePath(file);
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (file == QLatin1String("pipe.crs")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (file == QLatin1String("folder.crs")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(16 * 1024 * 1024 + 1));
        }
    }
    for (const QStringList& options : {QStringList{"--lengths"}, CalcArgs()}) {
        const Result r = Run(QStringList{path} + options);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        const QString verb = file.isEmpty() ? QStringLiteral("open") : QStringLiteral("read");
        QCOMPARE(QString::fromUtf8(r.err), "Cannot " + verb + " file \"" + path + "\"" + message + "\n");
    }
}

void TestKelvaneCalc::failedStandardOutputIsAnError_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("grid") << QStringList{kFixture} + CalcArgs();
    QTest::newRow("gpx") << QStringList{kFixture} + CalcArgs("--output", "gpx");
    QTest::newRow("lengths") << QStringList{kFixture, "--lengths"};
    QTest::newRow("help") << QStringList{"--help"};
}

void TestKelvaneCalc::failedStandardOutputIsAnError()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("no /dev/full here");
    QFETCH(QStringList, args);
    const Result r = Run(args, QStringLiteral("C.UTF-8"), QStringLiteral("/dev/full"));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("kelvane-calc: cannot write to standard output: No space left on device\n"));
}

void TestKelvaneCalc::gpxNearThePolesAndAcrossTheDateLineReadsInGpsbabel_data()
{
    // Start, Windward and the gate, as latitude and longitude in degrees.
    QTest::addColumn<QString>("wind");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QList<QPointF>>("expected");  // x: latitude, y: longitude
    // The gate lies half a mile east: 0.5 / cos(89.9667 deg) minutes = 14.32 degrees.
    QTest::newRow("near the north pole") << "0"
                                         << "89.58,000 N"
                                         << "10.00,000 E"
                                         << QList<QPointF>{{89.966667, 10}, {89.983333, 10}, {89.966667, 24.323946}};
    QTest::newRow("near the south pole") << "0"
                                         << "89.58,000 S"
                                         << "10.00,000 E"
                                         << QList<QPointF>{{-89.966667, 10}, {-89.95, 10}, {-89.966667, 24.323946}};
    QTest::newRow("east across the 180th meridian")
        << "0"
        << "00.00,000 N"
        << "179.59,800 E" << QList<QPointF>{{0, 179.996667}, {0.016667, 179.996667}, {0, -179.995}};
    QTest::newRow("west across the 180th meridian")
        << "180"
        << "00.00,000 N"
        << "179.59,800 W" << QList<QPointF>{{0, -179.996667}, {-0.016667, -179.996667}, {0, 179.995}};
}

void TestKelvaneCalc::gpxNearThePolesAndAcrossTheDateLineReadsInGpsbabel()
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        QSKIP("gpsbabel is not installed: cannot read the GPX back");
    QFETCH(QString, wind);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QList<QPointF>, expected);

    const Result r = Run(QStringList{kFixture, "--wind", wind, "--reference", "Start", "--length", "1852", "--lat", lat,
                                     "--lon", lon, "--output", "gpx"});
    QCOMPARE(r.exitCode, 0);
    const QString gpx = dir_.filePath(QStringLiteral("course.gpx"));
    {
        QFile file(gpx);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(r.out) == r.out.size());
    }
    QProcess babel;
    babel.start(gpsbabel, {"-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-"});
    QVERIFY(babel.waitForFinished(30000));
    QVERIFY2(babel.exitStatus() == QProcess::NormalExit && babel.exitCode() == 0,
             babel.readAllStandardError().constData());
    // "No,Latitude,Longitude,Name", then one line per waypoint.
    const QStringList lines =
        QString::fromUtf8(babel.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0).trimmed(), QStringLiteral("No,Latitude,Longitude,Name"));
    QCOMPARE(lines.size() - 1, expected.size());
    for (int k = 0; k < expected.size(); ++k) {
        const QStringList fields = lines[k + 1].split(QLatin1Char(','));
        const double readLat = fields.value(1).toDouble();
        const double readLon = fields.value(2).toDouble();
        // The GPX carries the grid's texts, to a thousandth of a minute
        // (1.7e-5 degrees): the exact positions above lie within half of it.
        QVERIFY2(std::abs(readLat - expected[k].x()) < 1e-5 && std::abs(readLon - expected[k].y()) < 1e-5,
                 qPrintable(QStringLiteral("waypoint %1: %2").arg(k + 1).arg(lines[k + 1])));
    }
}

void TestKelvaneCalc::gpsPrintsTheFix_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("texts");
    QTest::newRow("ddm") << "ddm" << QByteArray("55.40,123 N\n12.34,568 E\n");
    QTest::newRow("dms") << "dms" << QByteArray("55.40.07,4 N\n12.34.34,0 E\n");
}

void TestKelvaneCalc::gpsPrintsTheFix()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, texts);
    const quint16 port = testing::FreePort();
    testing::GpsFake fake;
    if (const QString why = fake.Start(QStringLiteral(KELVANE_GPS_DATA "/fix.nmea"), port); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("gpsd cannot be started: ") + why));
    const Result r = Run({"--gps", QString("localhost:%1").arg(port), "--format", format});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, texts);
}

void TestKelvaneCalc::gpsReferenceIsWhatTypingTheTextsGives()
{
    const quint16 port = testing::FreePort();
    testing::GpsFake fake;
    if (const QString why = fake.Start(QStringLiteral(KELVANE_GPS_DATA "/fix.nmea"), port); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("gpsd cannot be started: ") + why));
    const QString source = QString("localhost:%1").arg(port);
    // Each way of writing the GPS position on the command line, with the
    // coordinates it takes from the fix (the other one typed, in ddm).
    struct Case {
        QString format;
        QStringList gpsArgs;
        bool latitude, longitude;
    };
    const QList<Case> cases = {{"ddm", {"--lat", "gps", "--lon", "gps"}, true, true},
                               {"dms", {"--lat", "gps", "--lon", "gps"}, true, true},
                               {"ddm", {"--lat=gps", "--lon=gps"}, true, true},
                               {"ddm", {"--lat=gps"}, true, false},
                               {"ddm", {"--lon", "gps"}, false, true}};
    for (const Case& c : cases) {
        const Result texts = Run({"--gps", source, "--format", c.format});
        QCOMPARE(texts.exitCode, 0);
        const QStringList lines = QString::fromUtf8(texts.out).split('\n');
        QStringList typedArgs = QStringList{kFixture, "--format", c.format, "--output", "csv"} + CalcArgs();
        if (c.latitude)
            typedArgs << "--lat" << lines[0];
        if (c.longitude)
            typedArgs << "--lon" << lines[1];
        const Result typed = Run(typedArgs);
        const Result fromGps = Run(QStringList{kFixture, "--gps", source, "--format", c.format, "--output", "csv"} +
                                   CalcArgs() + c.gpsArgs);
        QVERIFY2(fromGps.err.isEmpty(), qPrintable(c.gpsArgs.join(' ') + ": " + fromGps.err));
        QCOMPARE(fromGps.exitCode, 0);
        QCOMPARE(fromGps.out, typed.out);
    }
}

// An NMEA source that sends its sentences at once: the tool prints a
// position only from three fixes in a row that agree, and never one that
// came from coordinates in the wrong form.
void TestKelvaneCalc::gpsTakesAFixOnlyWhenThreeInARowAgree_data()
{
    QTest::addColumn<QByteArray>("sentences");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("missing");  // what the message says after the source

    auto rmc = [](int second, const char* lat, const char* lon) {
        return testing::Nmea(QString("GPRMC,1200%1.00,A,%2,%3,5.0,90.0,220626,,,A")
                                 .arg(second, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(lat), QLatin1String(lon))
                                 .toLatin1());
    };
    const QByteArray boat = "55.40,124 N\n12.34,568 E\n";
    QByteArray glitchFirst = rmc(0, "1000.0000,N", "01000.0000,E");
    for (int k = 1; k <= 8; ++k)
        glitchFirst += rmc(k, "5540.1240,N", "01234.5678,E");
    QTest::newRow("a first fix far away, then the boat") << glitchFirst << 0 << boat << QString();
    QByteArray gga;
    for (int k = 0; k < 3; ++k)
        gga += testing::Nmea(QString("GPGGA,1200%1.00,5540.1240,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,")
                                 .arg(k, 2, 10, QLatin1Char('0'))
                                 .toLatin1());
    QTest::newRow("GGA alone") << gga << 0 << boat << QString();
    QTest::newRow("two fixes only") << rmc(0, "5540.1240,N", "01234.5678,E") + rmc(1, "5540.1240,N", "01234.5678,E")
                                    << 3 << QByteArray() << ", no 3 fixes in a row that agree";
    QByteArray malformed;
    for (const char* lat : {"-5540.123,N", "5599.999,N", "1e1,N", "55,N"})
        for (int k = 0; k < 3; ++k)
            malformed += rmc(k, lat, "01234.5678,E");
    for (int k = 0; k < 3; ++k)
        malformed += rmc(k, "5540.1240,N", "-01205.000,E");
    QTest::newRow("coordinates in the wrong form") << malformed << 3 << QByteArray() << ", no position received";
}

void TestKelvaneCalc::gpsTakesAFixOnlyWhenThreeInARowAgree()
{
    QFETCH(QByteArray, sentences);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, missing);
    testing::FeedServer server(sentences);
    const QString source = QString("tcp://127.0.0.1:%1").arg(server.Port());
    const Result r = RunWithEvents({"--gps", source, "--gps-timeout", "1.5"});
    QCOMPARE(r.out, out);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(
        QString::fromUtf8(r.err),
        missing.isEmpty() ? QString() : "kelvane-calc: No GPS fix: NMEA at " + source + missing + " (waited 1.5 s)\n");
}

void TestKelvaneCalc::gpsWithoutFixExitsWithStatus3_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("gpsd that does not answer") << "gpsd";
    QTest::newRow("NMEA source that does not answer") << "tcp";
    QTest::newRow("NMEA source without satellites") << "void";
    QTest::newRow("NMEA source that sends nothing") << "silent";
}

void TestKelvaneCalc::gpsWithoutFixExitsWithStatus3()
{
    QFETCH(QString, what);
    testing::FeedServer server(what == "void" ? testing::Nmea("GPRMC,120000.00,V,,,,,,,220626,,,N") : QByteArray());
    const quint16 nobody = testing::FreePort();
    const QString source = what == "gpsd"  ? QString("localhost:%1").arg(nobody)
                           : what == "tcp" ? QString("tcp://127.0.0.1:%1").arg(nobody)
                                           : QString("tcp://127.0.0.1:%1").arg(server.Port());
    const Result r = RunWithEvents({"--gps", source, "--gps-timeout", "1.5"});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QByteArray());
    QByteArray expected = "kelvane-calc: No GPS fix: ";
    if (what == "gpsd")
        expected += QString("gpsd at localhost:%1 does not answer\n").arg(nobody).toUtf8();
    else if (what == "tcp")
        expected += QString("NMEA at tcp://127.0.0.1:%1 does not answer\n").arg(nobody).toUtf8();
    else
        expected += QString("NMEA at tcp://127.0.0.1:%1%2 (waited 1.5 s)\n")
                        .arg(server.Port())
                        .arg(what == "void" ? ", no satellites" : " sends nothing")
                        .toUtf8();
    QCOMPARE(r.err, expected);
}

// "--lat gps" or "--lon gps" alone (no --gps) reads the default gpsd, in
// either spelling of the option; here none answers.
void TestKelvaneCalc::gpsPositionWithoutSourceAsksTheDefaultGpsd_data()
{
    QTest::addColumn<QStringList>("gpsArgs");
    QTest::newRow("latitude, option and value") << QStringList{"--lat", "gps"};
    QTest::newRow("longitude, option=value") << QStringList{"--lon=gps"};
}

void TestKelvaneCalc::gpsPositionWithoutSourceAsksTheDefaultGpsd()
{
    QFETCH(QStringList, gpsArgs);
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("localhost"), 2947);
    if (probe.waitForConnected(1000))
        QSKIP("something listens at localhost:2947: the answer would be its fix");
    const Result r = Run(QStringList{kFixture} + CalcArgs() + gpsArgs);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QByteArray("kelvane-calc: No GPS fix: gpsd at localhost:2947 does not answer\n"));
    QCOMPARE(r.exitCode, 3);
}

// The GPX of the export library: waypoints at the shown positions read
// back (09.05,887 E is 9.0981167, not the unrounded 9.0981086), a route in
// the course file's order, names escaped, the point in every locale.
void TestKelvaneCalc::gpx_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C locale") << "C.UTF-8";
    QTest::newRow("comma locale") << "de_DE.UTF-8";
}

void TestKelvaneCalc::gpx()
{
    QFETCH(QString, locale);
    const Result r = Run(QStringList{kFixture} + CalcArgs("--output", "gpx"), locale);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    QVERIFY(r.out.endsWith("</gpx>\n"));
    const std::pair<QByteArray, QByteArray> points[] = {
        {"lat=\"55.6666667\" lon=\"9.0833333\">", "<name>Start</name>"},
        {"lat=\"55.6833333\" lon=\"9.0833333\">", "<name>Windward, top</name>"},
        {"lat=\"55.6666667\" lon=\"9.0981167\">", "<name>Gate &quot;A&quot; &amp; &lt;B&gt;</name>"}};
    qsizetype from = 0;
    for (const char* element : {"<wpt ", "<rtept "})
        for (const auto& [position, name] : points) {
            from = r.out.indexOf(element + position, from);
            QVERIFY2(from > 0, element + position);
            // The element's name is its first child.
            const qsizetype end = r.out.indexOf('>', from);
            QCOMPARE(r.out.mid(end + 1).trimmed().left(name.size()), name);
        }
    QVERIFY(r.out.contains("<name>Small triangle</name>"));
    QVERIFY(r.out.contains("wind=\"0\" length=\"1852\" unit=\"M\" reference=\"Start\""));
}

// Each block of a range is, byte for byte, the output of that wind alone.
void TestKelvaneCalc::windRangeBlocksAreSingleRuns_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("winds");
    QTest::newRow("grid, wrapping through 360") << "grid"
                                                << "350:20:10" << QStringList{"350", "0", "10", "20"};
    QTest::newRow("csv") << "csv"
                         << "90:135:45" << QStringList{"90", "135"};
    QTest::newRow("grid, 360 as the last") << "grid"
                                           << "300:360:60" << QStringList{"300", "360"};
}

void TestKelvaneCalc::windRangeBlocksAreSingleRuns()
{
    QFETCH(QString, output);
    QFETCH(QString, range);
    QFETCH(QStringList, winds);
    const QByteArray eol = output == "csv" ? "\r\n" : "\n";
    const QStringList dms = {"--format", "dms", "--output", output};
    const Result r = Run(QStringList{kFixture} + dms + CalcArgs("--wind", range) +
                         QStringList{"--lat", "55.40.30,5 N", "--lon", "09.05.07,2 E"});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QByteArray expected;
    for (const QString& wind : winds) {
        const Result single = Run(QStringList{kFixture} + dms + CalcArgs("--wind", wind) +
                                  QStringList{"--lat", "55.40.30,5 N", "--lon", "09.05.07,2 E"});
        QCOMPARE(single.exitCode, 0);
        if (!expected.isEmpty())
            expected += eol;
        expected += "Wind " + wind.rightJustified(3, '0').toUtf8() + eol + single.out;
    }
    QCOMPARE(r.out, expected);
}

void TestKelvaneCalc::windRangeGpxNamesEachWind()
{
    const Result r = Run(QStringList{kFixture, "--output", "gpx"} + CalcArgs("--wind", "355:5:5"));
    QCOMPARE(r.exitCode, 0);
    for (const char* tag : {"W355", "W000", "W005"}) {
        QVERIFY(r.out.contains(QByteArray("<name>Start ") + tag + "</name>"));
        QVERIFY(r.out.contains(QByteArray("<name>Windward, top ") + tag + "</name>"));
    }
    QCOMPARE(r.out.count("<wpt "), 9);
}

void TestKelvaneCalc::pdfHoldsEveryPosition_data()
{
    QTest::addColumn<QString>("wind");
    QTest::addColumn<QStringList>("winds");
    QTest::newRow("the sheet of one wind") << "217" << QStringList{"217"};
    QTest::newRow("the crib sheet of a range") << "0:355:5" << QStringList{"0", "45", "180", "355"};
}

void TestKelvaneCalc::pdfHoldsEveryPosition()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    QFETCH(QString, wind);
    QFETCH(QStringList, winds);
    const QString path = dir_.filePath(QStringLiteral("out.pdf"));
    const Result r = Run(QStringList{kFixture, "--output", "pdf", "--output-file", path} + CalcArgs("--wind", wind));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray());
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QByteArray pdfText = text.readAllStandardOutput();
    for (const QString& w : winds) {
        const Result single = Run(QStringList{kFixture} + CalcArgs("--wind", w));
        const QList<QByteArray> lines = single.out.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            for (const QByteArray& cell : lines[i].split('\t').mid(1))
                QVERIFY2(pdfText.contains(cell), cell.constData());
    }
    QFile::remove(path);
}

void TestKelvaneCalc::outputFileTakesTheOutput()
{
    const QString path = dir_.filePath(QStringLiteral("grid.txt"));
    const Result r = Run(QStringList{kFixture, "--output-file", path} + CalcArgs());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(kGrid));
}

// A refused range, a position beyond a pole or a file that cannot be
// written: the message, exit status 1, nothing on stdout and the earlier
// file as it was.
void TestKelvaneCalc::refusedRangesAndFilesWriteNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");     // the --output-file, "" for none
    QTest::addColumn<QString>("message");  // the start of the message

    const QString old = dir_.filePath(QStringLiteral("old.gpx"));
    QTest::newRow("more than 360 winds") << QStringList{kFixture} + CalcArgs("--wind", "0:360:1") << ""
                                         << "A crib sheet has at most 360 rows";
    QTest::newRow("from not a number") << QStringList{kFixture} + CalcArgs("--wind", "x:10:5") << ""
                                       << "Wind from must be a whole number from 0 to 360";
    QTest::newRow("to out of range") << QStringList{kFixture} + CalcArgs("--wind", "0:400:5") << ""
                                     << "Wind to must be a whole number from 0 to 360";
    QTest::newRow("step 0") << QStringList{kFixture} + CalcArgs("--wind", "0:10:0") << ""
                            << "Step must be a whole number from 1 to 90";
    QTest::newRow("two parts") << QStringList{kFixture} + CalcArgs("--wind", "0:10") << ""
                               << "A wind range is FROM:TO:STEP";
    QTest::newRow("a range into a file") << QStringList{kFixture, "--output-file", old} + CalcArgs("--wind", "0:360:1")
                                         << old << "A crib sheet has at most 360 rows";
    QTest::newRow("latitude beyond the pole")
        << QStringList{kFixture, "--output", "gpx", "--output-file", old} + CalcArgs("--lat", "89.59,500 N") << old
        << "Windward, top: the latitude 90.00,500 N lies beyond the pole";
    QTest::newRow("latitude beyond the pole, csv on stdout")
        << QStringList{kFixture, "--output", "gpx"} + CalcArgs("--wind", "0:10:10") +
               QStringList{"--lat", "89.59,500 N"}
        << ""
        << "Windward, top: the latitude 90.00,500 N lies beyond the pole";
    // A position beyond the pole at the last wind only: nothing of the
    // winds before it is written either.
    QTest::newRow("beyond the pole at the last wind, gpx on stdout")
        << QStringList{kFixture, "--output", "gpx"} + CalcArgs("--wind", "180:360:90") +
               QStringList{"--lat", "89.59,500 N"}
        << ""
        << "Windward, top: the latitude 90.00,500 N lies beyond the pole";
    QTest::newRow("beyond the pole at the last wind, gpx into a file")
        << QStringList{kFixture, "--output", "gpx", "--output-file", old} + CalcArgs("--wind", "180:360:90") +
               QStringList{"--lat", "89.59,500 N"}
        << old << "Windward, top: the latitude 90.00,500 N lies beyond the pole";
    // 13,889 buoys and 360 winds are 5,000,040 positions, refused at once
    // (calculated, they would take a minute and gigabytes).
    const QString many = ManyBuoys(13889);
    const QStringList manyArgs = {many,   "--wind", "0:359:1",     "--reference", "B0",         "--length",
                                  "1000", "--lat",  "55.40,000 N", "--lon",       "09.05,000 E"};
    const QString tooLarge =
        "A crib sheet has at most 5000000 positions (buoys times winds); 13889 buoys and 360 winds "
        "give 5000040";
    QTest::newRow("a crib sheet too large, grid on stdout") << manyArgs << "" << tooLarge;
    QTest::newRow("a crib sheet too large, csv into a file")
        << manyArgs + QStringList{"--output", "csv", "--output-file", old} << old << tooLarge;
    QTest::newRow("a crib sheet too large, pdf")
        << manyArgs + QStringList{"--output", "pdf", "--output-file", old} << old << tooLarge;
    const QString missing = dir_.filePath(QStringLiteral("no such folder/out.csv"));
    QTest::newRow("a missing folder") << QStringList{kFixture, "--output", "csv", "--output-file", missing} + CalcArgs()
                                      << missing << "Cannot create file \"" + missing + "\"";
}

void TestKelvaneCalc::refusedRangesAndFilesWriteNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QByteArray earlier = "earlier file\n";
    const bool keep = !file.isEmpty() && !file.contains(QLatin1String("no such folder"));
    if (keep) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    const Result r = Run(args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(QString::fromUtf8(r.err).startsWith(message) && r.err.endsWith('\n'), r.err.constData());
    if (keep) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), earlier);
    } else if (!file.isEmpty()) {
        QVERIFY(!QFile::exists(file));
    }
    if (keep)  // and no temporary file beside it
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("old.gpx*")}, QDir::Files), QStringList{"old.gpx"});
}

// 20,000 buoys and 72 winds (a 51 MB CSV): held whole, the sheet took over
// 500 MB and failed under this limit; written a wind at a time it takes
// about 35 MB.
void TestKelvaneCalc::largeCribSheetStreamsInBoundedMemory_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("csv into a file") << "csv" << true;
    QTest::newRow("grid on stdout") << "grid" << false;
}

void TestKelvaneCalc::largeCribSheetStreamsInBoundedMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
    QFETCH(QString, output);
    QFETCH(bool, toFile);
    const QString course = ManyBuoys(20000);
    QVERIFY(!course.isEmpty());
    const QString path = dir_.filePath(QStringLiteral("large.") + output);
    QStringList args = {course,  "--wind",      "0:355:5", "--reference", "B0",       "--length", "1000",
                        "--lat", "55.40,000 N", "--lon",   "09.05,000 E", "--output", output};
    if (toFile)
        args << "--output-file" << path;
    const Result r = Run(args, QStringLiteral("C.UTF-8"), toFile ? QString() : path, rlim_t{256} * 1024 * 1024);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);

    // Whole: 72 blocks or rows, the last one the wind 355 with every buoy.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.constLast(), QByteArray());
    // A block per wind (its head, the titles, the buoys), an empty line
    // between two, and the empty rest after the last line end.
    QCOMPARE(lines.size(), 72 * 20002 + 71 + 1);
    QCOMPARE(lines[lines.size() - 20003], QByteArray(output == QLatin1String("csv") ? "Wind 355\r" : "Wind 355"));
    QVERIFY(lines[lines.size() - 2].startsWith("B19999"));
    file.close();
    QFile::remove(path);
}

void TestKelvaneCalc::readOnlyFileIsKept()
{
    WriteProtect folder(dir_.filePath(QStringLiteral("readonly")));
    if (!folder.Reason().isEmpty())
        QSKIP(qPrintable(folder.Reason()));
    const QString path = dir_.filePath(QStringLiteral("readonly/readonly.csv"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // The file's own bits do not stop root: there the folder refuses instead.
    if (::geteuid() == 0)
        QVERIFY(folder.Protect());
    const Result r = Run(QStringList{kFixture, "--output", "csv", "--output-file", path} + CalcArgs());
    folder.Release();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(path.toUtf8()), r.err.constData());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("kept\n"));
}

void TestKelvaneCalc::pipesAndDevicesGetTheOutput_data()
{
    QTest::addColumn<QStringList>("options");  // after the course file
    QTest::addColumn<QString>("target");       // fifo, null, full or an absolute path
    const QList<std::pair<const char*, QStringList>> outputs = {
        {"grid", CalcArgs()},
        {"csv", CalcArgs("--output", "csv")},
        {"gpx", CalcArgs("--output", "gpx")},
        {"pdf", CalcArgs("--output", "pdf")},
        {"crib csv", CalcArgs("--output", "csv") + QStringList{"--wind", "0:90:45"}},
        {"crib pdf", CalcArgs("--output", "pdf") + QStringList{"--wind", "0:90:45"}},
    };
    for (const auto& [name, options] : outputs) {
        QTest::addRow("%s into a named pipe", name) << options << "fifo";
        QTest::addRow("%s into a copy of /dev/null", name) << options << "null";
        QTest::addRow("%s into a copy of /dev/full", name) << options << "full";
    }
    QTest::newRow("grid into /dev/stdout, a pipe") << CalcArgs() << "/dev/stdout";
    QTest::newRow("pdf into /dev/stdout, a pipe") << CalcArgs("--output", "pdf") << "/dev/stdout";
}

// Each was replaced by an ordinary file with exit status 0: a pipe's reader
// got nothing, a device node became a file, /dev/stdout into a pipe failed.
void TestKelvaneCalc::pipesAndDevicesGetTheOutput()
{
    QFETCH(QStringList, options);
    QFETCH(QString, target);
    QTemporaryDir nodes;
    QString path = target;
    std::optional<PipeReader> reader;
    if (target == QLatin1String("fifo")) {
        path = nodes.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        reader.emplace(path);
    } else if (!target.startsWith(u'/')) {
        path = nodes.filePath(target);
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600,
                    makedev(1, target == QLatin1String("full") ? 7 : 3)) != 0)
            QSKIP(qPrintable(QStringLiteral("cannot make a device node here (%1)").arg(qt_error_string(errno))));
    }
    const mode_t type = TypeOf(path);

    const Result r = Run(QStringList{kFixture, "--output-file", path} + options);
    const QByteArray got = target == QLatin1String("fifo") ? reader->Finish() : r.out;
    if (target == QLatin1String("full")) {
        QCOMPARE(r.err, "Cannot write file \"" + QFile::encodeName(path) + "\". No space left on device\n");
        QCOMPARE(r.exitCode, 1);
    } else {
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);
    }
    if (target == QLatin1String("fifo") || target.startsWith(u'/')) {
        if (options.contains(QStringLiteral("pdf"))) {
            QVERIFY2(got.startsWith("%PDF-") && got.trimmed().endsWith("%%EOF"), got.left(40).constData());
        } else {
            const Result direct = Run(QStringList{kFixture} + options);
            QCOMPARE(direct.exitCode, 0);
            QCOMPARE(WithoutTime(got), WithoutTime(direct.out));
        }
    }
    if (!target.startsWith(u'/')) {
        QCOMPARE(TypeOf(path), type);
        QCOMPARE(QDir(nodes.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 1);
    }
}

void TestKelvaneCalc::outputOverItsInputIsRefused_data()
{
    QTest::addColumn<QString>("tool");    // "" for the built one, "lone" for its copy
    QTest::addColumn<QString>("course");  // names in the test directory
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("options");  // "" or "pdf"
    QTest::addColumn<QString>("message");  // %1 the output, %2 the kept file
    const QString course = QStringLiteral("Cannot write file \"%1\": it is the same file as the course file \"%2\"\n");
    const QString list =
        QStringLiteral("Cannot write file \"%1\": it is the same file as the list of courses \"%2\"\n");
    QTest::newRow("the course file") << ""
                                     << "in.crs"
                                     << "in.crs"
                                     << "" << course;
    QTest::newRow("the course file, pdf") << ""
                                          << "in.crs"
                                          << "in.crs"
                                          << "pdf" << course;
    QTest::newRow("a hard link to the course file") << ""
                                                    << "in.crs"
                                                    << "hard.crs"
                                                    << "" << course;
    QTest::newRow("a symbolic link to the course file") << ""
                                                        << "in.crs"
                                                        << "soft.crs"
                                                        << "" << course;
    QTest::newRow("the course file read through a link") << ""
                                                         << "soft.crs"
                                                         << "in.crs"
                                                         << "" << course;
    QTest::newRow("Setup.dat of the working directory") << ""
                                                        << "in.crs"
                                                        << "Setup.dat"
                                                        << "" << list;
    QTest::newRow("Setup.dat through a hard link") << ""
                                                   << "in.crs"
                                                   << "setup-link"
                                                   << "" << list;
    QTest::newRow("Setup.dat through a hard link, pdf") << ""
                                                        << "in.crs"
                                                        << "setup-link"
                                                        << "pdf" << list;
    QTest::newRow("the user's Setup.dat") << ""
                                          << "in.crs"
                                          << "data/gps-kelvane/Setup.dat"
                                          << "" << list;
    QTest::newRow("Setup.dat beside the program") << "lone"
                                                  << "in.crs"
                                                  << "lone/Setup.dat"
                                                  << "" << list;
}

// The course was replaced by the output with exit status 0, and so was the
// program's list of courses.
void TestKelvaneCalc::outputOverItsInputIsRefused()
{
    QFETCH(QString, tool);
    QFETCH(QString, course);
    QFETCH(QString, output);
    QFETCH(QString, options);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return QDir(dir.path()).absoluteFilePath(name); };
    QVERIFY(QFile::copy(kFixture, path("in.crs")));
    QCOMPARE(::link(QFile::encodeName(path("in.crs")).constData(), QFile::encodeName(path("hard.crs")).constData()), 0);
    QVERIFY(QFile::link(path("in.crs"), path("soft.crs")));
    const QByteArray setup =
        "[SetupFile. DO NOT EDIT]\r\nSmall triangle\r\n" + QFile::encodeName(path("in.crs")) + "\r\n";
    QString kept;  // the list of courses this row guards
    if (output == QLatin1String("Setup.dat") || output == QLatin1String("setup-link"))
        kept = path("Setup.dat");
    else if (output.startsWith(QLatin1String("data/")))
        kept = path(output);
    else if (tool == QLatin1String("lone"))
        kept = QFileInfo(LoneTool()).canonicalPath() + "/Setup.dat";
    if (!kept.isEmpty()) {
        QDir().mkpath(QFileInfo(kept).path());
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(setup) == setup.size());
    }
    if (output == QLatin1String("setup-link"))
        QCOMPARE(::link(QFile::encodeName(kept).constData(), QFile::encodeName(path(output)).constData()), 0);
    if (tool == QLatin1String("lone"))
        output = kept;
    const QByteArray courseBytes = [&] {
        QFile file(kFixture);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    QStringList args = QStringList{course, "--output-file", output} + CalcArgs();
    if (options == QLatin1String("pdf"))
        args << "--output"
             << "pdf";
    process.start(tool.isEmpty() ? QStringLiteral(KELVANE_CALC_PATH) : LoneTool(), args);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             message.arg(QFileInfo(path(output)).absoluteFilePath(), kept.isEmpty() ? path(course) : kept));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    for (const QString& name : {QStringLiteral("in.crs"), QStringLiteral("hard.crs"), QStringLiteral("soft.crs")}) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), courseBytes);
    }
    if (!kept.isEmpty()) {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), setup);
        QFile::remove(kept);
    }
}

void TestKelvaneCalc::fullToolComesOnlyFromTheProgramsFolder_data()
{
    QTest::addColumn<bool>("withoutProc");
    QTest::addColumn<QStringList>("options");  // after the course file
    QTest::addColumn<int>("exitCode");         // of the built kelvane-calc
    const QStringList pdf = QStringList{"--output", "pdf", "--output-file", "out.pdf"} + CalcArgs();
    const QStringList gps = QStringList{"--gps", "127.0.0.1:1", "--gps-timeout", "0"};
    QTest::newRow("pdf") << false << pdf << 0;
    QTest::newRow("gps") << false << gps << 3;
    QTest::newRow("pdf without /proc") << true << pdf << 0;
    QTest::newRow("gps without /proc") << true << gps << 3;
}

// Without /proc the full tool was looked for in the working directory: a
// planted ./kelvane-calc-full ran.
void TestKelvaneCalc::fullToolComesOnlyFromTheProgramsFolder()
{
    QFETCH(bool, withoutProc);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    if (withoutProc)
        if (const QString reason = HideProcReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
    const QString planted = dir_.filePath(QStringLiteral("kelvane-calc-full"));
    const QString marker = dir_.filePath(QStringLiteral("planted-ran"));
    {
        QFile script(planted);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/planted-ran\"\n");
    }
    QVERIFY(QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto run = [&](const QString& tool) {
        QStringList args = QStringList{kFixture} + options;
        if (options.first() == QLatin1String("--gps"))
            args = options;
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        if (withoutProc)
            process.start(QStringLiteral("unshare"),
                          QStringList{"--mount", "--propagation", "private", "sh", "-c",
                                      "mount -t tmpfs none /proc && exec \"$0\" \"$@\"", tool} +
                              args);
        else
            process.start(tool, args);
        Result r;
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
            r.exitCode = process.exitCode();
        r.err = process.readAllStandardError();
        return r;
    };

    // A copy without its full tool says where it looked, and runs nothing.
    const QString lone = QFileInfo(LoneTool()).canonicalPath();
    const Result alone = run(LoneTool());
    QCOMPARE(alone.exitCode, 1);
    const QString what =
        options.contains(QStringLiteral("pdf")) ? QStringLiteral("PDF writer") : QStringLiteral("GPS reader");
    QVERIFY2(alone.err.startsWith(("kelvane-calc: cannot start the " + what + " " + lone + "/").toUtf8()) &&
                 alone.err.endsWith("/kelvane-calc-full: No such file or directory\n"),
             alone.err.constData());
    QVERIFY(!QFile::exists(marker));

    // The built one runs its own.
    const Result built = run(QStringLiteral(KELVANE_CALC_PATH));
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(built.exitCode, exitCode);
    if (exitCode == 0)
        QVERIFY(QFile::remove(dir_.filePath(QStringLiteral("out.pdf"))));
    QFile::remove(planted);
}

void TestKelvaneCalc::fileNamesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("course");  // a name in the test directory, "" for the fixture
    QTest::addColumn<QList<QByteArray>>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QList<QByteArray> calc;
    for (const QString& arg : CalcArgs())
        calc << arg.toUtf8();
    const QByteArray latin = "caf\xe9\xff.out";
    const QByteArray where = QFile::encodeName(dir_.path()) + "/";
    const QByteArray create = "Cannot create file \"" + where + "caf\\xE9\\xFF.out\": the name is not valid UTF-8\n";
    QTest::newRow("output file") << QByteArray() << QList<QByteArray>{"--output-file", latin} + calc << 1 << create;
    QTest::newRow("output file after =") << QByteArray() << QList<QByteArray>{"--output-file=" + latin} + calc << 1
                                         << create;
    QTest::newRow("output file, absolute, pdf")
        << QByteArray() << QList<QByteArray>{"--output", "pdf", "--output-file", where + latin} + calc << 1 << create;
    QTest::newRow("course file") << QByteArray("caf\xe9.crs") << calc << 2
                                 << "Cannot open file \"" + where + "caf\\xE9.crs\": the name is not valid UTF-8\n";
    QTest::newRow("course file, lengths")
        << QByteArray("caf\xe9.crs") << QList<QByteArray>{"--lengths"} << 2
        << "Cannot open file \"" + where + "caf\\xE9.crs\": the name is not valid UTF-8\n";
    QTest::newRow("UTF-8 output file") << QByteArray() << QList<QByteArray>{"--output-file", "caf\xc3\xa9.out"} + calc
                                       << 0 << QByteArray();
}

// Under C.UTF-8 a Latin-1 name became "caf\uFFFD\uFFFD.out": a file of another
// name was written with exit status 0, and such a course could not be read.
void TestKelvaneCalc::fileNamesThatAreNotUtf8()
{
    QFETCH(QByteArray, course);
    QFETCH(QList<QByteArray>, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    const QByteArray dir = QFile::encodeName(dir_.path());
    if (!course.isEmpty()) {
        QFile fixture(kFixture);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        const int fd = ::open((dir + "/" + course).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    const QList<QByteArray> before = RawEntries(dir_.path());
    const Result r = RunBytes(KELVANE_CALC_PATH,
                              QList<QByteArray>{course.isEmpty() ? QFile::encodeName(kFixture) : course} + options);
    QCOMPARE(r.err, message);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QByteArray());
    QList<QByteArray> after = RawEntries(dir_.path());
    if (exitCode == 0) {
        QVERIFY(after.removeOne("caf\xc3\xa9.out"));
        QVERIFY(::unlink((dir + "/caf\xc3\xa9.out").constData()) == 0);
    }
    QCOMPARE(after, before);  // no file of another name
    if (!course.isEmpty())
        ::unlink((dir + "/" + course).constData());
}

QTEST_GUILESS_MAIN(TestKelvaneCalc)
#include "tst_kelvane_calc.moc"
