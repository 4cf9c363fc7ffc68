// The result on screen as the main window publishes it: one value per
// Calculate, Undo and clearing of the grid, with every field filled from
// what the window shows, the time of the calculation and the result it
// replaced.
#include "uifixture.h"

#include "geo/position.h"
#include "ui/filemenu.h"
#include "ui/optionsform.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>

using testing::Choose;
using testing::ProgramFixture;
using testing::SmallCourseLines;
using testing::Type;

namespace {

using Origin = calc::ShownResult::Origin;

// A second course of the same shape, so that a change of course is a real one.
QStringList OtherCourseLines()
{
    QStringList lines = SmallCourseLines(QStringLiteral("Other course"));
    lines[15 + 1] = QStringLiteral("140");  // Top lies elsewhere
    return lines;
}

// Runs `inside` while the options dialog is open, then closes it by OK.
void ChooseUnit(int unit)
{
    ui::TOptionsForm* dialog = ui::MainForm->OptionsForm();
    QTimer::singleShot(0, dialog, [dialog, unit] {
        QTest::mouseClick(dialog->Distance->Item(unit), Qt::LeftButton);
        QTest::mouseClick(dialog->Ok, Qt::LeftButton);
    });
    ui::MainForm->Showoptions->trigger();
}

bool SameGrid(const calc::GridModel& a, const calc::GridModel& b)
{
    if (a.RowCount() != b.RowCount())
        return false;
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < calc::GridModel::kColumns; ++c)
            if (a.Cell(c, r) != b.Cell(c, r))
                return false;
    return true;
}

QStringList InputList(const calc::InputTexts& t)
{
    return {t.wind, t.course, t.reference, t.length, t.latitude, t.longitude};
}

QString OriginName(Origin origin)
{
    switch (origin) {
    case Origin::None:
        return QStringLiteral("none");
    case Origin::Calculate:
        return QStringLiteral("calculate");
    case Origin::Undo:
        return QStringLiteral("undo");
    }
    return {};
}

}  // namespace

class TestShownResult : public QObject {
    Q_OBJECT

private:
    void StartReady(ProgramFixture& f)
    {
        f.StartShown({{"test.crs", SmallCourseLines()}, {"other.crs", OtherCourseLines()}});
        ui::TMainForm* m = f.form;
        Choose(m->CourseEdit, 0);
        Type(m->WindEdit, "45");
        Choose(m->ReferenceEdit, 0);
        Type(m->LengthEdit, "1852");
        testing::LeaveTo(m->LengthEdit, m->Grid);
        Type(m->LattitudeEdit, "55.40,123 N");
        testing::LeaveTo(m->LattitudeEdit, m->Grid);
        Type(m->LongtitudeEdit, "12.05,000 E");
        testing::LeaveTo(m->LongtitudeEdit, m->Grid);
        f.messages.Clear();
    }

    // What a shown value must say of the window that shows it.
    void CheckAgainstWindow(ProgramFixture& f, const calc::ShownResult& shown)
    {
        ui::TMainForm* m = f.form;
        const state::ProgramState& s = state::State();
        QCOMPARE(InputList(shown.inputs),
                 QStringList({m->WindEdit->text(), m->CourseEdit->currentText(), m->ReferenceEdit->currentText(),
                              m->LengthEdit->currentText(), m->LattitudeEdit->text(), m->LongtitudeEdit->text()}));
        const QString file = m->CourseEdit->currentText() == "Test course" ? "test.crs" : "other.crs";
        QCOMPARE(shown.coursePath, f.PathOf(file));
        QCOMPARE(shown.courseHeader, s.Course.CourseHeader);
        QCOMPARE(shown.coursePoints, s.Course.CoursePoints);
        QCOMPARE(shown.distanceUnit, s.DistanceUnit);
        QCOMPARE(shown.positionFormat, s.PositionFormat);
        QVERIFY(SameGrid(shown.grid, m->GridContents()));
        QCOMPARE(shown.BuoyCount(), 2);
        QCOMPARE(shown.grid.Cell(0, 0), QString("Name of Buoy"));
        QCOMPARE(shown.latitudes.size(), 2);
        QCOMPARE(shown.longitudes.size(), 2);
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(shown.latitudes[k], *geo::ReadShownDegrees(shown.grid.Cell(1, k + 1), false, s.PositionFormat));
            QCOMPARE(shown.longitudes[k], *geo::ReadShownDegrees(shown.grid.Cell(2, k + 1), true, s.PositionFormat));
        }
        QCOMPARE(shown.computed.latitudes.size(), 2);
        QCOMPARE(shown.computed.polars.size(), 4);
        QVERIFY(shown.calculatedAt.isValid());
        QCOMPARE(shown.calculatedAt.timeSpec(), Qt::UTC);
        QVERIFY(!shown.replaced || !shown.replaced->replaced);  // no chain
        // The File menu takes the calculation's time for its files, in local time.
        const exports::SheetInfo info = ui::FileMenu::Of(m)->Info();
        QCOMPARE(info.time, shown.calculatedAt);
        QCOMPARE(info.time.timeSpec(), Qt::LocalTime);
    }

private slots:
    // The GPS source the window may start reads the settings of a test folder.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void oneValuePerChange_data();
    void oneValuePerChange();
};

void TestShownResult::oneValuePerChange_data()
{
    // Steps: "calc" clicks Calculate, "wind X" types X into the wind field,
    // "course" chooses the other course, "unit" switches to nautical miles in
    // the options (which disables Undo and keeps the grid), "undo" clicks Undo.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("origins");  // the values the last step publishes, in turn
    QTest::addColumn<int>("calculation");      // the "calc" step (0-based) whose time the result carries; -1 none
    QTest::addColumn<int>("replaced");         // the "calc" step it replaced; -1 none

    QTest::newRow("Calculate") << QStringList{"calc"} << QStringList{"calculate"} << 0 << -1;
    QTest::newRow("Calculate twice: the first is replaced")
        << QStringList{"calc", "wind 90", "calc"} << QStringList{"calculate"} << 1 << 0;
    QTest::newRow("Calculate three times: only the one before is kept")
        << QStringList{"calc", "wind 90", "calc", "wind 180", "calc"} << QStringList{"calculate"} << 2 << 1;
    QTest::newRow("Calculate again without a change")
        << QStringList{"calc", "calc"} << QStringList{"calculate"} << 1 << 0;
    QTest::newRow("Calculate after the options disabled Undo: nothing replaced")
        << QStringList{"calc", "unit", "calc"} << QStringList{"calculate"} << 1 << -1;
    QTest::newRow("a typed change clears, once per change")
        << QStringList{"calc", "wind 90"} << QStringList{"none", "none", "none"} << -1 << -1;
    QTest::newRow("another course clears") << QStringList{"calc", "course"} << QStringList{"none"} << -1 << -1;
    QTest::newRow("Undo brings back the calculation's time")
        << QStringList{"calc", "wind 90", "undo"} << QStringList{"none", "undo"} << 0 << -1;
    QTest::newRow("Undo brings back the result its calculation replaced")
        << QStringList{"calc", "wind 90", "calc", "wind 180", "undo"} << QStringList{"none", "undo"} << 1 << 0;
    QTest::newRow("Undo over the shown result: no clearing between")
        << QStringList{"calc", "undo"} << QStringList{"undo"} << 0 << -1;
}

void TestShownResult::oneValuePerChange()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, origins);
    QFETCH(int, calculation);
    QFETCH(int, replaced);

    ProgramFixture f;
    StartReady(f);
    ui::TMainForm* m = f.form;
    QCOMPARE(m->Shown().origin, Origin::None);

    QList<calc::ShownResult> calculated;  // per "calc" step
    QList<calc::ShownResult> published;   // by the last step
    connect(m, &ui::TMainForm::ShownResultChanged, this,
            [&](const calc::ShownResult& shown) { published.append(shown); });
    for (const QString& step : steps) {
        published.clear();
        if (step == "calc") {
            // Distinct times, a millisecond apart at least.
            QThread::msleep(2);
            const QDateTime before = QDateTime::currentDateTimeUtc();
            m->Calculate->click();
            const QDateTime after = QDateTime::currentDateTimeUtc();
            QCOMPARE(f.messages.Texts(), QStringList());
            QCOMPARE(published.size(), 1);
            QVERIFY(before <= published.back().calculatedAt && published.back().calculatedAt <= after);
            calculated.append(published.back());
        } else if (step.startsWith("wind ")) {
            Type(m->WindEdit, step.mid(5));
        } else if (step == "course") {
            Choose(m->CourseEdit, 1);
        } else if (step == "unit") {
            ChooseUnit(1);
            QVERIFY(!m->Undo->isEnabled());
        } else if (step == "undo") {
            m->Undo->click();
        }
    }

    QStringList publishedOrigins;
    for (const calc::ShownResult& shown : published)
        publishedOrigins << OriginName(shown.origin);
    QCOMPARE(publishedOrigins, origins);
    const calc::ShownResult& shown = m->Shown();
    QCOMPARE(shown.origin, published.back().origin);
    QCOMPARE(shown.calculatedAt, published.back().calculatedAt);

    if (!shown.IsShown()) {
        // Nothing is left of the result that was shown.
        QCOMPARE(shown.BuoyCount(), 0);
        QVERIFY(shown.latitudes.isEmpty() && shown.inputs.wind.isEmpty() && shown.coursePath.isEmpty());
        QVERIFY(!shown.calculatedAt.isValid() && !shown.replaced);
        QVERIFY(!ui::FileMenu::Of(m)->Print->isEnabled());
        return;
    }
    CheckAgainstWindow(f, shown);
    const calc::ShownResult& source = calculated.value(calculation);
    QCOMPARE(shown.calculatedAt, source.calculatedAt);
    QVERIFY(SameGrid(shown.grid, source.grid));
    QCOMPARE(InputList(shown.inputs), InputList(source.inputs));
    QCOMPARE(shown.lengthNM.ToBytes(), source.lengthNM.ToBytes());
    if (replaced < 0) {
        QVERIFY(!shown.replaced);
    } else {
        QVERIFY(shown.replaced);
        const calc::ShownResult& before = calculated.value(replaced);
        QCOMPARE(shown.replaced->calculatedAt, before.calculatedAt);
        QVERIFY(SameGrid(shown.replaced->grid, before.grid));
        QCOMPARE(InputList(shown.replaced->inputs), InputList(before.inputs));
    }
    QVERIFY(ui::FileMenu::Of(m)->Print->isEnabled());
}

QTEST_MAIN(TestShownResult)
#include "tst_shownresult.moc"
