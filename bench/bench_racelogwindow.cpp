// The race log window opening on a log of 10,000 records (a hundred a day
// over a hundred days), offscreen: from asking for the window to its list
// filled and painted. Timed three ways:
//  - the first opening through File > "Race log..." (the window is made);
//  - a new window each run (made, filled, shown and painted), as the first
//    opening is;
//  - opening again through the menu after the window was closed (the list
//    read again).
// Beside each run of the last two, the log library's own list (open, Days,
// Summaries) is timed as the yardstick, and the window's time given as a
// ratio to it.
//
// Goal: the window opens under 200 ms.
#include "bench.h"
#include "failingmessages.h"
#include "racelogdata.h"

#include "platform/convert.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "racelog/log.h"
#include "state/programstate.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/racelogform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

constexpr int kDays = 100, kPerDay = 100, kRecords = kDays * kPerDay;
constexpr int kRuns = 10;

// The offscreen platform's notes about window features it lacks (raise,
// size hints) say nothing about the timings.
QtMessageHandler previousHandler = nullptr;
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith(QStringLiteral("This plugin does not support")))
        previousHandler(type, context, text);
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::printf("benchmark set-up failed: %s\n", what);
        std::exit(1);
    }
}

// Notes when a widget has been painted.
class PaintSpy : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until the window's list has been painted; the paint
// event is handled by the time processEvents returns.
void WaitUntilListPainted(ui::TRaceLogForm* window)
{
    PaintSpy spy;
    window->Records->viewport()->installEventFilter(&spy);
    QElapsedTimer waited;
    waited.start();
    while (!spy.painted && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    window->Records->viewport()->removeEventFilter(&spy);
    Require(spy.painted, "the list was not painted");
}

void RequireFullList(const ui::TRaceLogForm* window)
{
    Require(window->isVisible(), "the window is not shown");
    Require(window->Records->topLevelItemCount() == kDays, "the list does not show every day");
    int records = 0;
    for (int d = 0; d < window->Records->topLevelItemCount(); ++d)
        records += window->Records->topLevelItem(d)->childCount();
    Require(records == kRecords, "the list does not show every record");
}

void PrintLine(const char* name, const std::vector<double>& ms)
{
    std::printf("%-48s %10.3f ms (median of %zu; min %.3f, max %.3f)\n", name, bench::Median(ms), ms.size(),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
}

// The library's list as the window reads it: the log opened, its days and
// every summary.
double LibraryListMs(const QString& path)
{
    const Clock::time_point start = Clock::now();
    racelog::Log log;
    log.Open(path, racelog::Log::Access::ReadOnly);
    bench::Keep(log.Days());
    bench::Keep(log.Summaries());
    return Ms(start);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(QuietPlatformNotes);
    plat::SetDecimalSeparator(QLatin1Char('.'));

    // A program directory with one installed course and the log beside it.
    QTemporaryDir dir(bench::TempBase() + QStringLiteral("/bench-racelogwindow-XXXXXX"));
    Require(dir.isValid(), "no temporary folder");
    const QString course = dir.filePath(QStringLiteral("bench8.crs"));
    plat::SaveTextFile(course, bench::CourseLines(QStringLiteral("Bench 8"), 8));
    plat::SaveTextFile(dir.filePath(QStringLiteral("Setup.dat")),
                       {QStringLiteral("[SetupFile. DO NOT EDIT]"), QStringLiteral("Bench 8"), course});
    const QString path = racelog::LogFilePath(dir.path());
    {
        racelog::Log log;
        log.Open(path, racelog::Log::Access::ReadWrite);
        bench::FillLog(log, kRecords);
    }

    QDir::setCurrent(dir.path());
    state::InitProgramState();
    bench::FailingMessages messages;
    plat::SetMessages(&messages);
    ui::CreateForms();
    ui::TMainForm* form = ui::MainForm;
    form->show();
    Require(QTest::qWaitForWindowExposed(form), "the main window was not shown");
    form->FormActivate();
    QApplication::processEvents();
    ui::RaceLog* feature = ui::RaceLog::Of(form);
    Require(feature && feature->LogPath() == path, "the race log is not the benchmark's");

    // 1. The first opening, as the user's click on the menu item.
    const double yardstickFirst = LibraryListMs(path);
    Clock::time_point start = Clock::now();
    feature->OpenLog->trigger();
    WaitUntilListPainted(feature->Window());
    const double firstMs = Ms(start);
    RequireFullList(feature->Window());
    std::printf("%-48s %10.3f ms (%.2f x the library's list)\n", "first opening, File > Race log...", firstMs,
                firstMs / yardstickFirst);
    feature->Window()->close();
    QApplication::processEvents();

    // 2. A new window each run, and 3. opening again through the menu, each
    // beside the library's list.
    std::vector<double> library, fresh, again, freshRatio, againRatio;
    for (int run = 0; run < kRuns; ++run) {
        const double libraryMs = LibraryListMs(path);
        library.push_back(libraryMs);

        start = Clock::now();
        auto* window = new ui::TRaceLogForm(form, path);
        window->Reload();
        window->show();
        WaitUntilListPainted(window);
        fresh.push_back(Ms(start));
        RequireFullList(window);
        delete window;
        QApplication::processEvents();

        start = Clock::now();
        feature->OpenLog->trigger();
        WaitUntilListPainted(feature->Window());
        again.push_back(Ms(start));
        RequireFullList(feature->Window());
        feature->Window()->close();
        QApplication::processEvents();

        freshRatio.push_back(fresh.back() / libraryMs);
        againRatio.push_back(again.back() / libraryMs);
    }
    PrintLine("library list: open, Days, Summaries (yardstick)", library);
    PrintLine("a new window: made, filled, shown, painted", fresh);
    PrintLine("opening again through File > Race log...", again);
    std::printf("%-48s %10.2f x  (median of the runs' ratios)\n", "new window / library list",
                bench::Median(freshRatio));
    std::printf("%-48s %10.2f x  (median of the runs' ratios)\n", "opening again / library list",
                bench::Median(againRatio));
    const bool under = firstMs < 200 && bench::Median(fresh) < 200 && bench::Median(again) < 200;
    std::printf("%-48s %10s\n", "opens under 200 ms", under ? "yes" : "NO");

    ui::DestroyForms();
    plat::SetMessages(nullptr);
    return 0;
}
