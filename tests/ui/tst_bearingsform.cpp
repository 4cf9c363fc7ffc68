// The "Bearings and distances" window, driven as a user drives it: opened
// from the menu, following Calculate, Undo and every input change; the moves
// after a new wind; the variation field's checks; Ctrl+C.
#include "uifixture.h"

#include "geodesy/bearings.h"
#include "ui/bearingsform.h"
#include "ui/optionsform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using testing::Choose;
using testing::ProgramFixture;
using testing::Type;

namespace {

// Start at the reference position, Windward a mile up the plane, the gate
// half a mile to the right of Start.
QStringList CourseLines(const QString& title)
{
    // Only the title varies, so the two courses written by StartAndCalculate have identical buoys
    // under identical names. The test of moves between courses depends on that.
    return {title, "0",    "1",   "500",   "250", "2000", "20",   "20",  "250",      "30",  "150", "170",
            "100", "3",    "1",   "Start", "100", "150",  "110",  "145", "Windward", "100", "50",  "110",
            "45",  "Gate", "150", "150",   "160", "145",  "Boat", "90",  "160",      "0",   "0"};
}

// Activation has to come first, because a field in an inactive window doesn't really hold the
// keyboard focus and so couldn't lose it to the next widget. A failed check returns from this
// helper only, before LeaveTo; the calling test then goes on to its next statement.
void Leave(QWidget* field, QWidget* next)
{
    // The bearings window may hold the activation (the offscreen platform
    // gives it back to it when a drop-down list closes).
    field->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    testing::LeaveTo(field, next);
}

// Reads the texts from the view's model, so rows come in model order whatever is scrolled into
// sight. With header set, the column titles become row 0 and every buoy moves down by one:
// Windward is row 1 without the titles and row 2 with them.
QList<QStringList> Rows(const QTableView* view, bool header = false)
{
    const QAbstractItemModel* model = view->model();
    QList<QStringList> rows;
    if (header) {
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        rows << titles;
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

// The tables the window must show for the grid of `form`, measured by the
// geodesy library from the grid's texts.
geodesy::Bearings Expected(ui::TMainForm* form, const calc::GridModel* previous = nullptr)
{
    // The position format comes from the running program's state, so the grid's position texts are
    // read back in the format now in force.
    const int format = state::State().PositionFormat;
    const geodesy::ShownResult now = geodesy::ResultFromGrid(form->GridContents(), QStringLiteral("Start"), format);
    std::optional<geodesy::ShownResult> before;
    // Without a previous grid the optional stays empty and MeasureResult gets a null pointer.
    // Otherwise the pointer refers to this local, which lives until the call has returned.
    if (previous)
        before = geodesy::ResultFromGrid(*previous, QStringLiteral("Start"), format);
    return geodesy::MeasureResult(now, before ? &*before : nullptr, nullptr);
}

}  // namespace

// Every test builds its own ProgramFixture and calculates once before it opens the window, so
// tests share no state and can run singly or in any order. For the variation test this happens
// again for each data row.
class TestBearingsForm : public QObject {
    Q_OBJECT

private:
    // Brings the program to the common starting point: first course, wind 0, reference Start, 1852
    // m and a fixed position. The numbers expected throughout the tests follow from these inputs,
    // and the tool test passes the same ones on its command line, so a change here has to be
    // carried over to both.
    void StartAndCalculate(ProgramFixture& f)
    {
        f.StartShown({{"first.crs", CourseLines("First")}, {"second.crs", CourseLines("Second")}});
        ui::TMainForm* m = f.form;
        Choose(m->CourseEdit, 0);
        Type(m->WindEdit, "0");
        Choose(m->ReferenceEdit, 0);
        Type(m->LengthEdit, "1852");
        Leave(m->LengthEdit, m->Grid);
        Type(m->LattitudeEdit, "55.40,000 N");
        Leave(m->LattitudeEdit, m->Grid);
        Type(m->LongtitudeEdit, "09.05,000 E");
        Leave(m->LongtitudeEdit, m->Grid);
        // Cleared just before the click, so that the check after it sees only what Calculate
        // itself reports.
        f.messages.Clear();
        QTest::mouseClick(m->Calculate, Qt::LeftButton);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
        // One row of titles and three buoys.
        QCOMPARE(m->GridRowCount(), 4);
    }
    // Goes through the menu action and waits until the window is on screen. Returns null if the
    // action is missing or the window doesn't appear, so callers check the pointer before using
    // it. Also used to reopen a closed window.
    ui::TBearingsForm* Open(ProgramFixture& f)
    {
        auto* item = f.form->findChild<QAction*>(QStringLiteral("ViewBearings"));
        if (!item)
            return nullptr;
        item->trigger();
        ui::TBearingsForm* window = ui::BearingsWindow(f.form);
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

private slots:
    void opensFromTheNavigationMenuWithTheShownResult();
    void followsCalculateUndoAndInputChanges();
    void movesOnlyWithinOneCourse();
    void variationField_data();
    void variationField();
    void ctrlCCopiesTheShownTable();
    void showsWhatTheToolPrints();
    void followsTheDistanceUnit();
};

void TestBearingsForm::opensFromTheNavigationMenuWithTheShownResult()
{
    ProgramFixture f;
    StartAndCalculate(f);
    // Opened after the calculation: it shows the result in the grid.
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Bearings and distances"));
    QVERIFY(!w->isModal());
    QCOMPARE(w->Tables->count(), 3);
    QCOMPARE(Rows(w->FromReferenceGrid, true).first(),
             (QStringList{"Name of Buoy", "True bearing", "Distance (M)", "Flat-earth difference (M)"}));
    const QList<QStringList> rows = Rows(w->FromReferenceGrid);
    QCOMPARE(rows.size(), 3);
    // Start is the reference: its distance is zero, and a bearing to itself has no meaning, hence
    // the dash. The fourth column is left out of these comparisons.
    QCOMPARE(rows[0].mid(0, 3), (QStringList{"Start", "-", "0"}));
    QCOMPARE(rows[1].mid(0, 3), (QStringList{"Windward", "0.0", "1856"}));
    QCOMPARE(rows[2].mid(0, 3), (QStringList{"Gate", "90.0", "930"}));
    QCOMPARE(Rows(w->LegsGrid).last(), (QStringList{"Total", "", "", "3931"}));
    // A first calculation has no earlier result to have moved from.
    QVERIFY(Rows(w->MovesGrid).isEmpty());
    QVERIFY2(w->DifferenceLabel->text().startsWith(QLatin1String("flat-earth difference: up to ")),
             qPrintable(w->DifferenceLabel->text()));
    // The main window stays usable beside it.
    QVERIFY(f.form->Calculate->isEnabled());
}

void TestBearingsForm::followsCalculateUndoAndInputChanges()
{
    ProgramFixture f;
    StartAndCalculate(f);
    ui::TMainForm* m = f.form;
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    // A copy taken before the wind changes; it's the "before" side of the expected moves below.
    const calc::GridModel first = m->GridContents();

    // Every input change empties the tables.
    Type(m->WindEdit, "90");
    QVERIFY(Rows(w->FromReferenceGrid).isEmpty());
    QVERIFY(Rows(w->LegsGrid).isEmpty());
    QVERIFY(w->DifferenceLabel->text().isEmpty());

    // A new wind: the tables of the new result and the moves from the old one.
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    // The expected tables are built by the geodesy library from the grid's texts. In the calls
    // below, 0 stands for metres and nullopt for no variation, which is how the window is set in
    // this test.
    const geodesy::Bearings expected = Expected(m, &first);
    QCOMPARE(Rows(w->FromReferenceGrid).size(), 3);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(Rows(w->FromReferenceGrid)[k].mid(0, 3),
                 geodesy::FromReferenceTable(expected, 0, std::nullopt, false).rows[k]);
    QCOMPARE(Rows(w->LegsGrid), geodesy::LegsTable(expected, 0, std::nullopt).rows);
    const QList<QStringList> moves = Rows(w->MovesGrid);
    QCOMPARE(moves, geodesy::MovesTable(expected, 0, std::nullopt).rows);
    QCOMPARE(moves.size(), 3);
    QCOMPARE(moves[0], (QStringList{"Start", "-", "0"}));
    QCOMPARE(moves[1][0], QStringLiteral("Windward"));
    // On a flat plane a move from (0, 1) to (1, 0) would bear exactly 135.0, so the last digit
    // shows that the ellipsoid was used.
    QCOMPARE(moves[1][1], QStringLiteral("134.9"));  // from a mile north to a mile east, on the ellipsoid

    // Undo brings that result back, and with it its moves and differences.
    const QList<QStringList> shown = Rows(w->FromReferenceGrid);
    const QString difference = w->DifferenceLabel->text();
    // The new wind is typed but not calculated, so a single Undo must return to the calculated
    // result for wind 90.
    Type(m->WindEdit, "45");
    QVERIFY(Rows(w->MovesGrid).isEmpty());
    QTest::mouseClick(m->Undo, Qt::LeftButton);
    QCOMPARE(Rows(w->FromReferenceGrid), shown);
    QCOMPARE(Rows(w->MovesGrid), moves);
    QCOMPARE(w->DifferenceLabel->text(), difference);

    // Closed and opened again, it shows the same.
    w->close();
    // Reopening must give the same window object, not a second one; the pointer w is used on that
    // assumption from here on.
    QVERIFY(Open(f) == w);
    QCOMPARE(Rows(w->FromReferenceGrid), shown);

    // A calculation while it is closed: opened, it shows that result and
    // its moves from the one before.
    w->close();
    // After the Undo the grid holds the result for wind 90, which the next calculation replaces.
    const calc::GridModel second = m->GridContents();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    Type(m->WindEdit, "180");
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    QVERIFY(Open(f) == w);
    // The bearings window was closed during this calculation, so the replaced result has to be
    // remembered independently of whether the window is showing.
    const geodesy::Bearings third = Expected(m, &second);
    QCOMPARE(Rows(w->MovesGrid), geodesy::MovesTable(third, 0, std::nullopt).rows);
    QCOMPARE(Rows(w->MovesGrid)[1][1], QStringLiteral("225.1"));  // from a mile east to a mile south
}

void TestBearingsForm::movesOnlyWithinOneCourse()
{
    ProgramFixture f;
    StartAndCalculate(f);
    ui::TMainForm* m = f.form;
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    // The same buoy names in another course are not moves.
    Choose(m->CourseEdit, 1);
    Choose(m->ReferenceEdit, 0);
    Type(m->LengthEdit, "1000");
    Leave(m->LengthEdit, m->Grid);
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    QCOMPARE(Rows(w->FromReferenceGrid).size(), 3);
    // A buoy that stays put would still get a row with distance 0, as at the end of this test. An
    // empty table therefore means that no comparison was made at all.
    QVERIFY(Rows(w->MovesGrid).isEmpty());
    // Back in the first course after a calculation of the second: the
    // replaced result is the second course's, so again no moves.
    Choose(m->CourseEdit, 0);
    Choose(m->ReferenceEdit, 0);
    Type(m->LengthEdit, "1852");
    Leave(m->LengthEdit, m->Grid);
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    QVERIFY(Rows(w->MovesGrid).isEmpty());
    // The same course again: moves of zero, no bearing.
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    QCOMPARE(Rows(w->MovesGrid), (QList<QStringList>{{"Start", "-", "0"}, {"Windward", "-", "0"}, {"Gate", "-", "0"}}));
}

// Each row gives the text typed, the field's colour while typing, the message on leaving (empty
// for none), the colour after leaving, and Windward's magnetic bearing. A text that isn't
// acceptable is silver during typing, when it may just be unfinished, and turns red with a message
// only once the field is left.
void TestBearingsForm::variationField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("typing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("leaving");
    QTest::addColumn<QString>("windward");  // its magnetic bearing, "" for no column
    const QColor normal = ui::NormalFieldColour();
    // Windward bears 0.0 true. West variation is added, giving 3.5; the small letter is also
    // expected to appear as a capital.
    QTest::newRow("west, typed in small letters") << "3.5 w" << normal << "" << normal << "3.5";
    // East variation is subtracted: 0.0 - 2 = -2, which wraps round to 358.0.
    QTest::newRow("east") << "2 E" << normal << "" << normal << "358.0";
    QTest::newRow("empty: true bearings only") << "" << normal << "" << normal << "";
    QTest::newRow("letter missing") << "3.5" << ui::kSilver << "Format: DDD.D X where X is E(ast) or W(est)" << ui::kRed
                                    << "";
    QTest::newRow("cannot be read") << "3.5 Q" << ui::kSilver << "Format: DDD.D X where X is E(ast) or W(est)"
                                    << ui::kRed << "";
    // This text has the right form, so the message concerns the range and not the format.
    QTest::newRow("out of range") << "181 E" << ui::kSilver << "Must be between 0 and 180 degrees" << ui::kRed << "";
}

void TestBearingsForm::variationField()
{
    QFETCH(QString, text);
    QFETCH(QColor, typing);
    QFETCH(QString, message);
    QFETCH(QColor, leaving);
    QFETCH(QString, windward);
    ProgramFixture f;
    StartAndCalculate(f);
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->VariationEdit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w->VariationEdit, text);
    QCOMPARE(w->VariationEdit->text(), text.toUpper());
    QCOMPARE(ui::FieldColour(w->VariationEdit), typing);
    // Read before the field is left: the magnetic column must follow the typing itself. Without a
    // usable variation the table keeps its four columns; with one, the magnetic bearing goes in
    // third place.
    const QList<QStringList> rows = Rows(w->FromReferenceGrid, true);
    if (windward.isEmpty()) {
        QCOMPARE(rows[0].size(), 4);
    } else {
        QCOMPARE(rows[0][2], QStringLiteral("Magnetic bearing"));
        QCOMPARE(rows[2][2], windward);
        QCOMPARE(rows[1][2], QStringLiteral("-"));  // Start itself
    }
    f.messages.Clear();
    Leave(w->VariationEdit, w->FromReferenceGrid);
    QCOMPARE(f.messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(ui::FieldColour(w->VariationEdit), leaving);
}

void TestBearingsForm::ctrlCCopiesTheShownTable()
{
    ProgramFixture f;
    StartAndCalculate(f);
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QGuiApplication::clipboard()->clear();
    // The page must be the current one before its grid can take the focus, since a hidden widget
    // can't hold it.
    w->Tables->setCurrentIndex(1);
    w->LegsGrid->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w->LegsGrid->hasFocus());
    // Just one cell is made current, yet the whole table with its titles is expected on the
    // clipboard.
    w->LegsGrid->setCurrentIndex(w->LegsGrid->model()->index(1, 0));
    QTest::keyClick(w->LegsGrid, Qt::Key_C, Qt::ControlModifier);
    // Gate lies 930 m east of Start and Windward 1856 m north, so the second leg bears 180 -
    // atan(930 / 1856) = 153.4 degrees. The total is 3931 although the shown legs add up to 3932,
    // so it isn't the sum of the rounded figures.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("From\tTo\tTrue bearing\tDistance (M)\n"
                                                                  "Start\tWindward\t0.0\t1856\n"
                                                                  "Windward\tGate\t153.4\t2076\n"
                                                                  "Total\t\t\t3931\n"));
    // With the focus on the tab bar, the same.
    w->Tables->setCurrentIndex(0);
    // Emptied again, so the text copied from the legs table can't be mistaken for the new copy.
    QGuiApplication::clipboard()->clear();
    w->Tables->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->Tables->tabBar(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(
        QLatin1String("Name of Buoy\tTrue bearing\tDistance (M)\tFlat-earth difference (M)\nStart\t-\t0\t")));
}

// Gives the command-line tool the inputs of StartAndCalculate plus the same variation, then
// compares its printed tables with the window cell by cell. A change to the titles, rounding or
// column order on one side alone makes this fail.
void TestBearingsForm::showsWhatTheToolPrints()
{
    ProgramFixture f;
    StartAndCalculate(f);
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->VariationEdit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w->VariationEdit, "4 e");

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale settings, so the output can be decoded as UTF-8 below
    // whatever the machine's own locale is.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KELVANE_CALC_PATH),
               {f.PathOf("first.crs"), "--bearings", "--variation", "4 E", "--wind", "0", "--reference", "Start",
                "--length", "1852", "--lat", "55.40,000 N", "--lon", "09.05,000 E"});
    // Also false if the tool couldn't be started, so the exit code is looked at only after a
    // completed run.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    // A blank line separates the sections. There are three, since a single calculation has no
    // moves to print.
    const QStringList sections = QString::fromUtf8(tool.readAllStandardOutput()).split(QStringLiteral("\n\n"));
    QCOMPARE(sections.size(), 3);
    // Empty lines are dropped, such as the one after the last newline, but empty cells are kept;
    // otherwise the blank cells of the Total row would vanish and its distance would shift to the
    // left.
    auto table = [](const QString& section) {
        QList<QStringList> rows;
        for (const QString& line : section.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char('\t'));
        return rows;
    };
    const QList<QStringList> grid = table(sections[0]), legs = table(sections[1]), differences = table(sections[2]);

    const QList<QStringList> shown = Rows(w->FromReferenceGrid, true);
    QCOMPARE(shown.size(), grid.size());
    QCOMPARE(f.form->GridRowCount(), int(grid.size()));
    // Row 0 holds the titles on both sides, so these are compared too. The tool's first section
    // joins three columns of the main grid with true bearing, magnetic bearing and distance; the
    // window has the name, those same three, and then the difference.
    for (qsizetype r = 0; r < grid.size(); ++r) {
        const int row = int(r);
        QCOMPARE(grid[r].mid(0, 3),
                 (QStringList{f.form->GridCell(0, row), f.form->GridCell(1, row), f.form->GridCell(2, row)}));
        QCOMPARE(shown[r].mid(1, 3), grid[r].mid(3));  // bearings and distance
        QCOMPARE(shown[r][4], differences[r][1]);      // the flat-earth difference
    }
    QCOMPARE(Rows(w->LegsGrid, true), legs);
    // The differences section ends with one more line after the buoys, the same sentence that the
    // window shows in its label.
    QCOMPARE(w->DifferenceLabel->text(), differences.last().first());
}

void TestBearingsForm::followsTheDistanceUnit()
{
    ProgramFixture f;
    StartAndCalculate(f);
    ui::TBearingsForm* w = Open(f);
    QVERIFY(w);
    // Nautical miles chosen in the options: the grid keeps its result, the
    // tables follow.
    ui::TOptionsForm* options = f.form->OptionsForm();
    // Queued before the action is triggered, because the trigger returns only when the options
    // dialog is done. The timer fires in the dialog's own event loop and clicks there; the state
    // is checked straight after the trigger without any waiting.
    QTimer::singleShot(0, options, [options] {
        QTest::mouseClick(options->Distance->Item(1), Qt::LeftButton);
        QTest::mouseClick(options->Ok, Qt::LeftButton);
    });
    f.form->Showoptions->trigger();
    QCOMPARE(state::State().DistanceUnit, 1);
    QCOMPARE(f.form->GridRowCount(), 4);
    // Retried, as the tables may be refreshed a little after the dialog closes. The checks that
    // follow rely on this wait.
    QTRY_COMPARE(Rows(w->FromReferenceGrid, true)[0][2], QStringLiteral("Distance (NM)"));
    // 1856 / 1852 = 1.002 nautical miles, and the total below is 3931 / 1852 = 2.123.
    QCOMPARE(Rows(w->FromReferenceGrid)[1].mid(0, 3), (QStringList{"Windward", "0.0", "1.002"}));
    QCOMPARE(Rows(w->LegsGrid).last().last(), QStringLiteral("2.123"));
}

// The moc file is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header; its generated code needs the full class definition above it.
QTEST_MAIN(TestBearingsForm)
#include "tst_bearingsform.moc"
