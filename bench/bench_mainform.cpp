// The main window at work (offscreen): one keystroke's change check in the
// latitude field, the 1,000-buoy calculation with the grid filled in, and
// loading and drawing courses of 1,000 and 10,000 buoys.
//
// Goals: a keystroke under 0.1 ms; the 1,000-buoy calculation with its grid
// under 5 ms; the 10,000-buoy load and draw under 100 ms, growing near
// linearly (a ratio near 10 against 1,000 buoys).
#include "bench.h"
#include "failingmessages.h"

#include "calc/calculation.h"
#include "platform/convert.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "state/programstate.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/runtime.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times `body` `runs` times after `prepare` (untimed) and prints the median.
template <class Prepare, class Body>
double MedianMs(const char* name, int runs, Prepare&& prepare, Body&& body)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const Clock::time_point start = Clock::now();
        body();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double median = bench::Median(ms);
    std::printf("%-48s %10.3f ms (median of %d)\n", name, median, runs);
    return median;
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::printf("benchmark set-up failed: %s\n", what);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::SetDecimalSeparator(QLatin1Char('.'));

    QTemporaryDir dir;
    const QString small = dir.filePath("buoys1000.crs"), large = dir.filePath("buoys10000.crs");
    plat::SaveTextFile(small, bench::CourseLines("Bench 1000", 1000));
    plat::SaveTextFile(large, bench::CourseLines("Bench 10000", 10000));
    plat::SaveTextFile(dir.filePath("Setup.dat"),
                       {"[SetupFile. DO NOT EDIT]", "Bench 1000", small, "Bench 10000", large});

    QDir::setCurrent(dir.path());
    state::InitProgramState();
    bench::FailingMessages messages;
    plat::SetMessages(&messages);
    ui::CreateForms();
    ui::TMainForm* form = ui::MainForm;
    form->show();
    Require(QTest::qWaitForWindowExposed(form), "the window was not shown");
    form->FormActivate();
    QApplication::processEvents();

    // The inputs of a calculation, as the checks leave them.
    form->CourseEdit->setCurrentIndex(0);
    Require(form->ReferenceEdit->count() == 1000, "the 1,000-buoy course did not load");
    form->ReferenceEdit->setCurrentIndex(0);
    form->WindEdit->setText(QStringLiteral("237"));
    form->WindEditExit();
    form->LengthEdit->setEditText(QStringLiteral("1500"));
    form->LengthEditExit();
    form->LattitudeEdit->setText(QStringLiteral("55.40,123 N"));
    form->LattitudeEditExit();
    form->LongtitudeEdit->setText(QStringLiteral("09.05,120 E"));
    form->LongtitudeEditExit();
    Require(form->InputsReady(), "the inputs are not ready");

    // 1. The calculation with its grid; an input change has cleared the grid
    // before each one, as it does for the user.
    form->RunCalculation();
    Require(form->GridRowCount() == 1001, "the grid does not show 1,000 buoys");
    MedianMs(
        "RunCalculation, 1000 buoys, grid in the window", 50, [&] { form->ClearResultGrid(); },
        [&] { form->RunCalculation(); });
    {
        calc::CalcInput input;
        const state::ProgramState& s = state::State();
        input.course = &s.Course;
        input.wind = 237;
        input.reference = form->ReferenceEdit->currentText();
        for (int k = 0; k < form->ReferenceEdit->count(); ++k)
            input.buoyNames << form->ReferenceEdit->itemText(k);
        input.lengthNM = s.CourseLengthNM;
        input.refLatitude = s.RefLatitude;
        input.refLongitude = s.RefLongitude;
        MedianMs(
            "  of which CalculateGrid (no window)", 50, [] {}, [&] { bench::Keep(calc::CalculateGrid(input)); });
    }
    form->ClearResultGrid();

    // 2. One keystroke in the latitude field, with its change check: a digit
    // typed, then taken back.
    form->activateWindow();
    form->LattitudeEdit->setFocus();
    form->LattitudeEdit->setText(QStringLiteral("55.40,12"));
    QApplication::processEvents();
    bool typeDigit = true;
    bench::Measure("keystroke in LattitudeEdit with its change check", [&] {
        QTest::keyClick(form->LattitudeEdit, typeDigit ? Qt::Key_3 : Qt::Key_Backspace);
        typeDigit = !typeDigit;
    });
    {
        QLineEdit plain;
        plain.setText(QStringLiteral("55.40,12"));
        bool digit = true;
        bench::Measure("  keystroke in a plain QLineEdit, for comparison", [&] {
            QTest::keyClick(&plain, digit ? Qt::Key_3 : Qt::Key_Backspace);
            digit = !digit;
        });
    }

    // 3. Loading a course and painting the window with its diagram.
    auto loadAndPaint = [&](const QString& path) {
        form->LoadCourseFile(path);
        form->repaint();
    };
    const double ms1000 = MedianMs(
        "LoadCourseFile + paint, 1000 buoys", 20, [] {}, [&] { loadAndPaint(small); });
    const double ms10000 = MedianMs(
        "LoadCourseFile + paint, 10000 buoys", 10, [] {}, [&] { loadAndPaint(large); });
    Require(form->ReferenceEdit->count() == 10000, "the 10,000-buoy course did not load");
    std::printf("%-48s %10.2f x    (near 10 is linear)\n", "load + paint growth, 10000 / 1000 buoys", ms10000 / ms1000);
    MedianMs(
        "  of which LoadCourseFile, 10000 buoys", 10, [] {}, [&] { form->LoadCourseFile(large); });
    MedianMs(
        "  of which the paint, 10000 buoys", 10, [] {}, [&] { form->repaint(); });

    ui::DestroyForms();
    plat::SetMessages(nullptr);
    return 0;
}
