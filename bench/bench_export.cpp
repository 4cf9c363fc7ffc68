// The crib sheet's speed.
//
// 1. kelvane-calc --wind 0:355:5 on the bundled 8-buoy trapezoid course, a
//    whole process, against GeographicLib's GeodSolve solving the same 576
//    direct problems (each buoy's compass bearing and distance from the
//    reference buoy, for each of the 72 winds) in one process. The two run in
//    turn, side by side; goal: kelvane-calc takes less time (ratio below 1).
// 2. A 72-wind crib sheet PDF of a 40-buoy course: the 72 calculations and the
//    PDF, in process, against a yardstick of the same texts drawn one by one
//    on PDF pages with no table around them; and the whole kelvane-calc
//    process writing that PDF into a file. Goal: under 0.5 s.
#include "bench.h"

#include "calc/calculation.h"
#include "course/course.h"
#include "course/lengths.h"
#include "export/cribsheet.h"
#include "export/sheet.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/files.h"
#include "platform/textfile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn, so the child processes inherit this process's environment, including the
// QT_QPA_PLATFORM that main may set.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double min = 0, median = 0, max = 0;  // milliseconds
};

// Takes its own copy, so sorting leaves the caller's values in run order. The list must not be
// empty, because front and back are read without a check.
Figures Summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.front(), bench::Median(ms), ms.back()};
}

void Print(const char* name, const Figures& f)
{
    std::printf("%-48s min %8.2f  median %8.2f  max %8.2f ms\n", name, f.min, f.median, f.max);
}

// Runs a program to its end, stdin from `input` (or /dev/null), stdout and
// stderr to /dev/null; returns the milliseconds it took, or -1 on failure.
double RunProcess(const QStringList& command, const QString& input = {})
{
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(a.toLocal8Bit());
    // These pointers lead into the byte arrays of `args`, which is filled completely first and
    // stays alive until the process has been spawned.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray in = input.isEmpty() ? QByteArray("/dev/null") : input.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts once the arguments and redirections are ready, so the time covers the
    // spawn, the child's whole run and the wait for its end.
    const auto start = Clock::now();
    pid_t pid = 0;
    // argv[0] is taken as a path with no search through PATH, so the caller has to give the
    // program's full path. Failure comes back as the return value, not in errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A child ended by a signal or with a non-zero status counts as failed, so a quick failure
    // cannot pass for a fast run.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Shared by the problems worked out in process and by the tool's command line, so that both sides
// start from the same reference buoy and position.
const char kReference[] = "1 Windward";
const char kLatitude[] = "55.40,123 N";
const char kLongitude[] = "009.05,120 E";

// The 576 direct problems of the trapezoid course: from the reference
// position, each buoy's compass bearing and its distance in metres.
QString GeodesicProblems(const course::CourseData& data)
{
    calc::CalcInput input;
    input.course = &data;
    input.reference = QString::fromLatin1(kReference);
    QString lines;
    const double lat = static_cast<double>(geo::ParsePosition(QString::fromLatin1(kLatitude), false, 0));
    const double lon = static_cast<double>(geo::ParsePosition(QString::fromLatin1(kLongitude), true, 0));
    // The same winds as the tool's "0:355:5": 0, 5, ... 355 make 72, and with 8 buoys that gives
    // 576 lines.
    for (int wind = 0; wind < 360; wind += 5) {
        input.wind = wind;
        QStringList polar;
        calc::ComputeBearings(input, polar);
        // The list holds pairs, a distance and then a bearing; the i + 1 test keeps the second
        // read inside the list.
        for (qsizetype i = 0; i + 1 < polar.size(); i += 2) {
            // The distance is in hundredths of the course length: 50 becomes 50 * 0.01 * 1852 =
            // 926 m.
            const double metres = plat::StrToFloat(polar[i]) * 0.01 * 1852;  // a 1852 m course
            // Latitude, longitude, azimuth, distance is the order in which GeodSolve reads a
            // direct problem by default.
            lines += QStringLiteral("%1 %2 %3 %4\n")
                         .arg(lat, 0, 'f', 7)
                         .arg(lon, 0, 'f', 7)
                         .arg(static_cast<double>(plat::StrToFloat(polar[i + 1])), 0, 'f', 6)
                         .arg(metres, 0, 'f', 3);
        }
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which loads its platform plugin when constructed.
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plat::SetDecimalSeparator(QLatin1Char('.'));
    QTemporaryDir dir;
    const QString calcTool = QStringLiteral(KELVANE_CALC);
    const QString trapezoid = QStringLiteral(KELVANE_COURSES "/trapezoid.crs");

    // 1. The whole tool against GeodSolve.
    const course::CourseReadResult read = course::ReadCourseFile(trapezoid);
    // The count matters as much as the reading: the 576 problems and the printed headings hold
    // only for 8 buoys.
    if (!read.ok || read.data.BuoyCount() != 8) {
        std::printf("bench_export: %s is not the 8-buoy course expected\n", qPrintable(trapezoid));
        return 1;
    }
    const QString problems = dir.filePath(QStringLiteral("problems.txt"));
    plat::WriteFileAtomically(problems, GeodesicProblems(read.data).toLatin1());
    // The length, reference and position match those behind the problems file, so both programs
    // solve for the same points.
    const QStringList calcRun = {calcTool,   trapezoid, "--wind", "0:355:5", "--reference", kReference,
                                 "--length", "1852",    "--lat",  kLatitude, "--lon",       kLongitude};
    // Gives an absolute path, as RunProcess needs, or an empty string when the tool is not
    // installed; `geodMs` then stays empty.
    const QString geodSolve = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
    std::printf("8-buoy course, 72 winds (576 positions), whole processes, 30 runs each in turn:\n");
    std::vector<double> calcMs, geodMs;
    // Alternating the two programs spreads a change in the machine's load over both series instead
    // of loading one of them.
    for (int i = 0; i < 30; ++i) {
        calcMs.push_back(RunProcess(calcRun));
        if (!geodSolve.isEmpty())
            geodMs.push_back(RunProcess({geodSolve}, problems));
    }
    // Checked before the summary, where a -1 would sort to the front and become the minimum. One
    // failed run is enough to stop.
    if (std::find(calcMs.begin(), calcMs.end(), -1.0) != calcMs.end()) {
        std::printf("bench_export: kelvane-calc failed\n");
        return 1;
    }
    const Figures calcFigures = Summary(calcMs);
    Print("kelvane-calc --wind 0:355:5", calcFigures);
    if (geodSolve.isEmpty()) {
        std::printf("GeodSolve is not installed (geographiclib-tools): no yardstick\n");
    } else {
        const Figures geod = Summary(geodMs);
        Print("GeodSolve, the same 576 direct problems", geod);
        std::printf("%-48s %10.2f (goal: below 1)\n", "ratio kelvane-calc / GeodSolve (medians)",
                    calcFigures.median / geod.median);
    }

    // 2. The 40-buoy crib sheet PDF.
    const QString forty = dir.filePath(QStringLiteral("forty.crs"));
    plat::SaveTextFile(forty, bench::CourseLines(QStringLiteral("Forty buoys"), 40));
    const course::CourseReadResult fortyRead = course::ReadCourseFile(forty);
    calc::CalcInput input;
    // Only a pointer is kept, so `fortyRead` has to outlive each calculation made from `input`.
    // The wind is not set here, since the crib sheet gets its winds from `range`.
    input.course = &fortyRead.data;
    input.reference = QStringLiteral("B0");
    input.buoyNames = fortyRead.data.BuoyNames();
    input.lengthNM = course::LengthToNM(1852, 0);
    input.refLatitude = geo::ParsePosition(QString::fromLatin1(kLatitude), false, 0);
    input.refLongitude = geo::ParsePosition(QString::fromLatin1(kLongitude), true, 0);
    const exports::WindRange range = exports::ParseWindRange(QStringLiteral("0:355:5"));
    exports::SheetInfo info;
    info.courseType = info.courseTitle = QStringLiteral("Forty buoys");
    info.wind = range.Text();
    info.reference = input.reference;
    info.length = QStringLiteral("1852");
    info.refLatitude = QString::fromLatin1(kLatitude);
    info.refLongitude = QString::fromLatin1(kLongitude);
    // Read once, so the fifteen sheets carry the same time and differ in nothing that is passed
    // in.
    info.time = QDateTime::currentDateTime();

    std::vector<double> sheetMs, floorMs, toolMs;
    qsizetype pdfBytes = 0;
    const QString pdfPath = dir.filePath(QStringLiteral("crib.pdf"));
    // Repeats the in-process inputs as options, so the whole-process time is for the same course,
    // winds and position.
    const QStringList pdfRun = {calcTool,   forty,  "--wind",        "0:355:5", "--reference", "B0",
                                "--length", "1852", "--lat",         kLatitude, "--lon",       kLongitude,
                                "--output", "pdf",  "--output-file", pdfPath};
    for (int i = 0; i < 15; ++i) {
        auto start = Clock::now();
        const exports::CribSheet crib = exports::MakeCribSheet(input, range.winds);
        pdfBytes = exports::CribSheetPdf(info, crib, QPageSize(QPageSize::A4)).size();
        sheetMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        // Yardstick: the same texts drawn one by one, 40 rows a page.
        std::vector<exports::WindGrid> grids;
        // The grids are fetched before the clock restarts, which leaves only the drawing and PDF
        // writing in the yardstick.
        for (int w = 0; w < crib.RowCount(); ++w)
            grids.push_back(crib.Grid(w));
        start = Clock::now();
        {
            // The block ends before the time is taken: painter, writer and buffer are destroyed in
            // that order, so finishing the document is part of the measurement.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
            int line = 0;
            for (const exports::WindGrid& row : grids)
                for (int r = 1; r < row.grid.RowCount(); ++r) {
                    // `line` counts on across the winds and is 1 for the first row. Row 40 opens
                    // the second page at y = 100, and row 79 closes it at 100 + 39 * 200 = 7900.
                    if (++line % 40 == 0)
                        writer.newPage();
                    painter.drawText(QPointF(100, 100 + (line % 40) * 200), row.grid.Cell(1, r));
                    painter.drawText(QPointF(3000, 100 + (line % 40) * 200), row.grid.Cell(2, r));
                }
        }
        floorMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        toolMs.push_back(RunProcess(pdfRun));
    }
    std::printf("\n40-buoy course, 72-wind crib sheet PDF (%lld kB), 15 runs each in turn:\n",
                static_cast<long long>(pdfBytes / 1024));
    const Figures sheet = Summary(sheetMs);
    const Figures floor = Summary(floorMs);
    Print("calculations and crib sheet PDF, in process", sheet);
    Print("yardstick: the texts alone drawn on PDF pages", floor);
    std::printf("%-48s %10.2f\n", "ratio crib sheet / yardstick (medians)", sheet.median / floor.median);
    // As above, a failed run must be caught before Summary; the in-process figures have already
    // been printed by then.
    if (std::find(toolMs.begin(), toolMs.end(), -1.0) != toolMs.end()) {
        std::printf("bench_export: kelvane-calc --output pdf failed\n");
        return 1;
    }
    const Figures tool = Summary(toolMs);
    Print("kelvane-calc --output pdf, whole process", tool);
    // Judged by the slowest of the 15 runs, so a single run of 500 ms or more gives "NO" even when
    // the median is well below.
    std::printf("%-48s %10s\n", "crib sheet PDF under 0.5 s (whole process)", tool.max < 500 ? "yes" : "NO");
    return 0;
}
