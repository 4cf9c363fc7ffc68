// Set-up files from the main window: save, change, open gives the same
// inputs and grid; opening through the real file dialog; refused files
// leave the window as it was; the recent list; a set-up named on the
// command line opens at start.
#include "uifixture.h"

#include "../app/arguments.h"
#include "setup/setup.h"
#include "ui/setupfiles.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

using testing::ProgramFixture;
using testing::SmallCourseLines;

namespace {

// Picks the first course and the second reference and enters one fixed position. Text set from
// code moves no focus, so each Exit handler is called by hand, as leaving the field would do; the
// wind is set last and gets no such call.
void Fill(ui::TMainForm* m, const QString& wind)
{
    m->CourseEdit->setCurrentIndex(0);
    m->ReferenceEdit->setCurrentIndex(1);
    m->LengthEdit->setEditText(QStringLiteral("1852"));
    m->LengthEditExit();
    m->LattitudeEdit->setText(QStringLiteral("55.40,123 N"));
    m->LattitudeEditExit();
    m->LongtitudeEdit->setText(QStringLiteral("12.05,000 E"));
    m->LongtitudeEditExit();
    m->WindEdit->setText(wind);
}

// Joins each grid row, the heading in row 0 included, as "name|latitude|longitude", so comparing
// two lists checks the number of rows as well as their texts.
QStringList Rows(const ui::TMainForm* m)
{
    QStringList rows;
    for (int r = 0; r < m->GridRowCount(); ++r)
        rows << m->GridCell(0, r) + '|' + m->GridCell(1, r) + '|' + m->GridCell(2, r);
    return rows;
}

// The order is wind, course, reference, length, latitude, longitude; setupNamedAtStartOpens
// compares against a literal list in this order, so the two must change together.
QStringList Inputs(const ui::TMainForm* m)
{
    return {m->WindEdit->text(),          m->CourseEdit->currentText(), m->ReferenceEdit->currentText(),
            m->LengthEdit->currentText(), m->LattitudeEdit->text(),     m->LongtitudeEdit->text()};
}

// Changes every input of the window: another course, unit and format.
void ChangeEverything(ui::TMainForm* m)
{
    // Comes before the latitude is set, because "10.00.00,0 S" has three number groups where the
    // text from Fill has two, and the field has to read it in the new format.
    m->ApplyOptions(1, 1);
    m->CourseEdit->setCurrentIndex(1);
    m->ReferenceEdit->setCurrentIndex(0);
    m->WindEdit->setText("200");
    m->LattitudeEdit->setText("10.00.00,0 S");
    m->LattitudeEditExit();
}

// A failed QVERIFY here leaves only this helper: the failure is recorded but the calling test goes
// on. The file is closed when `file` goes out of scope, so the bytes are written out before the
// caller opens it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

// Each test builds its own ProgramFixture and so its own window and files. What outlives a test is
// the recent list in QSettings, which init removes.
class TestSetupFiles : public QObject {
    Q_OBJECT

private:
    // Installs two courses so that a test can switch from index 0 to index 1. Messages from the
    // start are dropped, so later counts hold only what the test itself caused.
    void Start(ProgramFixture& f)
    {
        f.StartShown({{"test.crs", SmallCourseLines()}, {"second.crs", SmallCourseLines("Second")}});
        f.messages.Clear();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The dialogs a user sees here: Qt's own, typed into.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    // Runs before each test and each data row. Saving adds to the stored list, so without this the
    // check for an empty list after a refused file would see entries of earlier tests.
    void init() { QSettings().remove(QStringLiteral("setups")); }

    void saveChangeOpenGivesTheSameInputsAndGrid();
    void openThroughTheFileDialog();
    void refusedSetupLeavesTheWindowUnchanged_data();
    void refusedSetupLeavesTheWindowUnchanged();
    void savingWithoutACourseIsRefused();
    void recentListHoldsTheLastEightNewestFirst();
    void setupNamedAtStartOpens();
    void setupArgument_data();
    void setupArgument();
};

void TestSetupFiles::saveChangeOpenGivesTheSameInputsAndGrid()
{
    ProgramFixture f;
    Start(f);
    ui::TMainForm* m = f.form;
    ui::SetupFiles* setups = ui::SetupFiles::Of(m);
    Fill(m, "30");
    m->CalculateClick();
    const QStringList inputs = Inputs(m);
    const QStringList grid = Rows(m);
    // A save that fails inside Guarded shows up as a message, as savingWithoutACourseIsRefused
    // relies on; the empty message list checked next therefore means that the save went through.
    ui::Guarded([&] { setups->SaveSetupFile(f.PathOf("race.kvset")); });
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    // Reads the file without the window, to see that the full path of the course was stored and
    // not just its name.
    const setup::Setup saved = setup::ReadSetupFile(f.PathOf("race.kvset"));
    QCOMPARE(saved.coursePath, f.PathOf("test.crs"));

    ChangeEverything(m);
    // Makes sure the window really differs by now; otherwise equal inputs after opening would
    // prove nothing.
    QCOMPARE(m->CourseEdit->currentText(), QString("Second"));
    QVERIFY(setups->OpenSetupFile(f.PathOf("race.kvset")));
    QCOMPARE(Inputs(m), inputs);
    // ApplyOptions(1, 1) had set both to 1. The unit does not appear among the texts that Inputs
    // collects, so it needs a check of its own.
    QCOMPARE(state::State().DistanceUnit, 0);
    QCOMPARE(state::State().PositionFormat, 0);
    QCOMPARE(m->LoadedCoursePath(), f.PathOf("test.crs"));
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    // The grid is compared after a new calculation: the test asks that the restored inputs give
    // the same result, not that opening fills the grid.
    m->CalculateClick();
    QCOMPARE(Rows(m), grid);
}

void TestSetupFiles::openThroughTheFileDialog()
{
    ProgramFixture f;
    Start(f);
    ui::TMainForm* m = f.form;
    Fill(m, "45");
    ui::Guarded([&] { ui::SetupFiles::Of(m)->SaveSetupFile(f.PathOf("dialog.kvset")); });
    const QStringList inputs = Inputs(m);
    ChangeEverything(m);

    // Ctrl+O, the file's name typed into the dialog's name field, Enter.
    bool answered = false;
    // The modal dialog runs its own event loop inside the key press below, so the answer has to
    // come from a timer started beforehand. It looks every 20 ms until a file dialog is the active
    // modal widget.
    auto* timer = new QTimer(m);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before anything is typed, so that no second tick can act on the same dialog
        // while the key press is handled.
        timer->stop();
        // The object name of the name field in Qt's own dialog; a native dialog would have no such
        // child, hence the attribute set in initTestCase.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            // Every way out has to close the dialog, or its event loop would keep the test from
            // returning from the key press.
            dialog->reject();
            return;
        }
        name->setFocus();
        name->setText(f.PathOf("dialog.kvset"));
        QTest::keyClick(name, Qt::Key_Return);
        // Enter hides the dialog only when it accepts the name, so a dialog still visible counts
        // as not answered.
        answered = !dialog->isVisible();
        if (!answered)
            dialog->reject();
    });
    timer->start();
    m->activateWindow();
    // The shortcut goes to the active window, so the keys must wait until the window has become
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m));
    QTest::keySequence(m, QKeySequence(Qt::CTRL | Qt::Key_O));
    // The lambda holds references to locals of this test. Deleting the timer here ends it even if
    // no dialog ever came up and it is still running.
    delete timer;
    QVERIFY(answered);
    QCOMPARE(Inputs(m), inputs);
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
}

void TestSetupFiles::refusedSetupLeavesTheWindowUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");
    setup::Setup good;
    good.wind = "30";
    good.courseName = "Test course";
    good.coursePath = "test.crs";
    good.course = {SmallCourseLines().mid(0, 15), SmallCourseLines().mid(15)};
    // Each of the later rows damages a copy of this good text in one place, so the refusal can
    // only come from that one fault.
    const QByteArray json = setup::SetupToJson(good, "x");
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << "";
    // The replacement needs the exact spelling "wind": "30", with one space. If SetupToJson wrote
    // it otherwise, nothing would be replaced and the row would test a good file.
    QTest::newRow("wind of the wrong type")
        << QByteArray(json).replace("\"wind\": \"30\"", "\"wind\": 30") << "inputs.wind";
    // The type is right here, but 361 is beyond what the wind field takes, so the value itself has
    // to be refused.
    QTest::newRow("wind the field refuses")
        << QByteArray(json).replace("\"wind\": \"30\"", "\"wind\": \"361\"") << "inputs.wind";
    // Trailing spaces keep the JSON valid, so only its size can be at fault: the limit in spaces
    // plus the length of the text itself.
    QTest::newRow("over 1 MB") << QByteArray(json).append(QByteArray(setup::kMaxSetupBytes, ' ')) << "";
}

void TestSetupFiles::refusedSetupLeavesTheWindowUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    ProgramFixture f;
    Start(f);
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    // Gives the window a result that a refused file could wrongly clear; the grid and Shown() are
    // checked against it at the end.
    m->CalculateClick();
    const QStringList inputs = Inputs(m);
    const QStringList grid = Rows(m);
    WriteBytes(f.PathOf("bad.kvset"), bytes);

    QVERIFY(!ui::SetupFiles::Of(m)->OpenSetupFile(f.PathOf("bad.kvset")));
    QCOMPARE(f.messages.messages.size(), 1);
    const testing::Message& message = f.messages.messages[0];
    QCOMPARE(message.kind, QString("error"));
    // An empty `fault` is contained in any text, so the rows without a field name check only that
    // the path is given.
    QVERIFY2(message.text.contains(f.PathOf("bad.kvset")) && message.text.contains(fault), qPrintable(message.text));
    QCOMPARE(Inputs(m), inputs);
    QCOMPARE(Rows(m), grid);
    QVERIFY(m->Shown().IsShown());
    QVERIFY(ui::SetupFiles::RecentFiles().isEmpty());
}

void TestSetupFiles::savingWithoutACourseIsRefused()
{
    ProgramFixture f;
    // Fill is left out on purpose here: no course is selected, and the save must give one message
    // and leave no file behind.
    Start(f);
    ui::Guarded([&] { ui::SetupFiles::Of(f.form)->SaveSetupFile(f.PathOf("none.kvset")); });
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY2(f.messages.messages[0].text.contains("no course is chosen"), qPrintable(f.messages.messages[0].text));
    QVERIFY(!QFileInfo::exists(f.PathOf("none.kvset")));
}

void TestSetupFiles::recentListHoldsTheLastEightNewestFirst()
{
    ProgramFixture f;
    Start(f);
    ui::TMainForm* m = f.form;
    ui::SetupFiles* setups = ui::SetupFiles::Of(m);
    Fill(m, "0");
    QStringList saved;
    for (int i = 0; i < 10; ++i) {
        m->WindEdit->setText(QString::number(i * 10));
        // Prepending keeps `saved` newest first: after ten saves saved[0] is race9 and saved[9] is
        // race0.
        saved.prepend(f.PathOf(QStringLiteral("race%1.kvset").arg(i)));
        ui::Guarded([&] { setups->SaveSetupFile(saved.front()); });
    }
    // Ten were saved and eight remain, race9 down to race2; race1 and race0 have dropped off the
    // end.
    QCOMPARE(ui::SetupFiles::RecentFiles(), saved.mid(0, 8));
    // Opening one again puts it first, once.
    QVERIFY(setups->OpenSetupFile(saved[5]));
    // saved[5] is race4, so the order is race4, then race9 to race5, then race3 and race2: 1 + 5 +
    // 2 = 8, with race4 no longer in its old place.
    QCOMPARE(ui::SetupFiles::RecentFiles(), QStringList({saved[5]}) + saved.mid(0, 5) + saved.mid(6, 2));

    // The submenu lists them when the File menu opens; an entry opens its file.
    QMenu* file = m->menuBar()->actions().front()->menu();
    // The menu is never popped up in the test, so the signal that fills the submenu is sent by
    // hand.
    emit file->aboutToShow();
    QVERIFY(setups->Recent->menuAction()->isEnabled());
    const QList<QAction*> items = setups->Recent->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0]->text(), QString("&1 race4.kvset"));
    QCOMPARE(items[1]->text(), QString("&2 race9.kvset"));
    // The second entry is race9, saved with wind 9 * 10 = 90, and opening it moves it to the front
    // again.
    items[1]->trigger();
    QCOMPARE(m->WindEdit->text(), QString("90"));
    QCOMPARE(ui::SetupFiles::RecentFiles().front(), saved[0]);
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
}

void TestSetupFiles::setupNamedAtStartOpens()
{
    ProgramFixture f;
    f.Install({{"test.crs", SmallCourseLines()}});
    setup::Setup s;
    s.wind = "120";
    s.reference = "Top";
    s.length = "1852";
    s.latitude = "55.40,123 N";
    s.longitude = "12.05,000 E";
    s.courseName = "Test course";
    s.coursePath = f.PathOf("test.crs");
    s.course = {SmallCourseLines().mid(0, 15), SmallCourseLines().mid(15)};
    // Written before the program starts, with the full path of the installed course, as the set-up
    // must be ready when OpenAtStart is given its name.
    setup::WriteSetupFile(f.PathOf("start.kvset"), s);

    // As main does: shown, then the set-up, which waits for the list of courses.
    f.Start(true);
    ui::SetupFiles::Of(f.form)->OpenAtStart(f.PathOf("start.kvset"));
    QTRY_COMPARE(f.form->WindEdit->text(), QString("120"));
    QCOMPARE(Inputs(f.form), QStringList({"120", "Test course", "Top", "1852", "55.40,123 N", "12.05,000 E"}));
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    f.form->CalculateClick();
    // One heading row and the two buoys of the small course.
    QCOMPARE(f.form->GridRowCount(), 3);
}

void TestSetupFiles::setupArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    // A relative name is resolved against the current folder, which differs from run to run, so
    // the expected text is built here.
    const QString here = QDir::currentPath() + '/';
    QTest::newRow("none") << QStringList{"gps-kelvane"} << QString();
    QTest::newRow("relative, made absolute") << QStringList{"gps-kelvane", "race.kvset"} << here + "race.kvset";
    QTest::newRow("absolute") << QStringList{"gps-kelvane", "/tmp/a b.kvset"} << QString("/tmp/a b.kvset");
    QTest::newRow("another file is left alone") << QStringList{"gps-kelvane", "race.txt"} << QString();
    // The first argument ends in .kvset too, but its leading dashes make it an option, and the
    // search goes on to the next one.
    QTest::newRow("an option is not a file") << QStringList{"gps-kelvane", "--x.kvset", "b.kvset"} << here + "b.kvset";
}

void TestSetupFiles::setupArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(app::SetupFileArgument(arguments), expected);
}

QTEST_MAIN(TestSetupFiles)
#include "tst_setupfiles.moc"
