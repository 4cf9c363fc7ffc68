// The race log's cost where the user waits for it:
//  - Calculate of a 20-buoy course with its record handed to the recorder,
//    against the calculation alone (goal: under 2 ms more);
//  - opening the log window's list on a log of 10,000 records (goal: under
//    200 ms), and the bytes a record of an 8-buoy course takes (goal: under
//    4 kB).
#include "bench.h"

#include "calc/calculation.h"
#include "calc/shownresult.h"
#include "platform/convert.h"
#include "racelog/log.h"
#include "racelog/recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// The shown result the window publishes after Calculate.
calc::ShownResult Shown(const course::CourseData& data, const calc::CalcInput& input, const calc::GridModel& grid)
{
    calc::ShownResult r;
    r.origin = calc::ShownResult::Origin::Calculate;
    r.inputs = {QString::number(input.wind), data.CourseHeader.value(0), input.reference, QStringLiteral("1.5"),
                QStringLiteral("55.40,123 N"), QStringLiteral("009.05,120 E")};
    r.coursePath = QStringLiteral("courses/bench.crs");
    r.courseHeader = data.CourseHeader;
    r.coursePoints = data.CoursePoints;
    r.distanceUnit = 1;
    r.grid = grid;
    r.calculatedAt = QDateTime::currentDateTimeUtc();
    return r;
}

// Temporary files on a RAM disk where there is one, so that building the
// 10,000 records does not wait for the disk.
QString TempBase() { return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath(); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseData data = bench::PlaneCourse(20);
    const calc::CalcInput input = bench::CalcInputFor(data, 237);

    // Per-call medians over a fixed number of calls: the recorder writes
    // every record handed over, so the count is kept to what it drains soon.
    constexpr int kCalls = 400;
    std::vector<double> alone, recorded;
    {
        QTemporaryDir dir;
        racelog::Recorder recorder(racelog::LogFilePath(dir.path()));
        for (int i = 0; i < kCalls; ++i) {
            auto start = Clock::now();
            bench::Keep(calc::CalculateGrid(input));
            alone.push_back(Ms(start));
            start = Clock::now();
            const calc::GridModel grid = calc::CalculateGrid(input);
            recorder.Record(Shown(data, input, grid));
            recorded.push_back(Ms(start));
        }
    }
    const double aloneMs = bench::Median(alone), recordedMs = bench::Median(recorded);
    std::printf("%-48s %10.3f ms per call\n", "CalculateGrid, 20 buoys", aloneMs);
    std::printf("%-48s %10.3f ms per call\n", "CalculateGrid + record handed over", recordedMs);
    std::printf("%-48s %10.2f\n", "ratio with record / alone (medians)", recordedMs / aloneMs);
    std::printf("%-48s %10s\n", "record adds under 2 ms", recordedMs - aloneMs < 2 ? "yes" : "NO");

    QTemporaryDir dir(TempBase() + QStringLiteral("/bench-racelog-XXXXXX"));
    const QString path = racelog::LogFilePath(dir.path());
    constexpr int kRecords = 10000;
    const course::CourseData eight = bench::PlaneCourse(8);
    qint64 emptySize = 0;
    {
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadWrite);
        log.Close();
        emptySize = QFileInfo(path).size();
        log.Open(path, racelog::Log::Access::ReadWrite);
        // A hundred a day over a hundred days.
        const qint64 first = QDateTime(QDate(2026, 5, 1), QTime(9, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < kRecords; ++i) {
            const calc::CalcInput eightInput = bench::CalcInputFor(eight, i % 360);
            log.Add(racelog::MakeRecord(Shown(eight, eightInput, calc::CalculateGrid(eightInput)),
                                        first + qint64(i / 100) * 86400000 + qint64(i % 100) * 300000));
        }
    }
    std::printf("%-48s %10.0f bytes\n", "per record of an 8-buoy course",
                double(QFileInfo(path).size() - emptySize) / kRecords);
    std::printf("%-48s %10s\n", "under 4 kB per record", QFileInfo(path).size() - emptySize < 4096LL * kRecords ? "yes" : "NO");

    std::vector<double> opens;
    for (int run = 0; run < 15; ++run) {
        const auto start = Clock::now();
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadOnly);
        bench::Keep(log.Days());
        bench::Keep(log.Summaries());
        opens.push_back(Ms(start));
    }
    const double openMs = bench::Median(opens);
    std::printf("%-48s %10.3f ms\n", "open and list 10,000 records (median)", openMs);
    std::printf("%-48s %10s\n", "list under 200 ms", openMs < 200 ? "yes" : "NO");

    racelog::Log log;
    log.Open(path, racelog::Log::Access::ReadOnly);
    const QDate day = log.Days().value(50);
    bench::Measure("summaries of one day (100 records)", [&] { bench::Keep(log.Summaries(day)); }, 0.2);
    bench::Measure("one record in full", [&] { bench::Keep(log.Find(5000)); }, 0.2);
    return 0;
}
