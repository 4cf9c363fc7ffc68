// The race log's cost where the user waits for it:
//  - Calculate of a 20-buoy course with its record handed to the recorder,
//    against the calculation alone (goal: under 2 ms more);
//  - the log's own list (open, Days, Summaries) on a log of 10,000 records
//    (the window itself: bench_racelogwindow; goal under 200 ms), and the
//    bytes a record of an 8-buoy course takes (goal: under 4 kB).
#include "bench.h"
#include "racelogdata.h"

#include "calc/calculation.h"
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

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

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
            recorder.Record(bench::Shown(data, input, grid));
            recorded.push_back(Ms(start));
        }
    }
    const double aloneMs = bench::Median(alone), recordedMs = bench::Median(recorded);
    std::printf("%-48s %10.3f ms per call\n", "CalculateGrid, 20 buoys", aloneMs);
    std::printf("%-48s %10.3f ms per call\n", "CalculateGrid + record handed over", recordedMs);
    std::printf("%-48s %10.2f\n", "ratio with record / alone (medians)", recordedMs / aloneMs);
    std::printf("%-48s %10s\n", "record adds under 2 ms", recordedMs - aloneMs < 2 ? "yes" : "NO");

    QTemporaryDir dir(bench::TempBase() + QStringLiteral("/bench-racelog-XXXXXX"));
    const QString path = racelog::LogFilePath(dir.path());
    constexpr int kRecords = 10000;
    qint64 emptySize = 0;
    {
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadWrite);
        log.Close();
        emptySize = QFileInfo(path).size();
        log.Open(path, racelog::Log::Access::ReadWrite);
        bench::FillLog(log, kRecords);
    }
    std::printf("%-48s %10.0f bytes\n", "per record of an 8-buoy course",
                double(QFileInfo(path).size() - emptySize) / kRecords);
    std::printf("%-48s %10s\n", "under 4 kB per record",
                QFileInfo(path).size() - emptySize < 4096LL * kRecords ? "yes" : "NO");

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
    bench::Measure(
        "summaries of one day (100 records)", [&] { bench::Keep(log.Summaries(day)); }, 0.2);
    bench::Measure(
        "one record in full", [&] { bench::Keep(log.Find(5000)); }, 0.2);
    return 0;
}
