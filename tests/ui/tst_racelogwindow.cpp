// The race log from the main window: every Calculate and Undo recorded, a
// log that cannot be written told once while the grid shows as always, and
// the log's window: its list, a record's grid, "Use this set-up" (also for a
// course that is no longer installed as it was), the day's exports and the
// deletion of old records.
#include "uifixture.h"

#include "racelog/log.h"
#include "racelog/recorder.h"
#include "support/writeprotect.h"
#include "ui/question.h"
#include "ui/racelogform.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

using testing::ProgramFixture;
using testing::SmallCourseLines;

namespace {

// Valid inputs for the small course, set as the window's checks take them.
void Fill(ui::TMainForm* m, const QString& wind, const QString& latitude = QStringLiteral("55.40,123 N"))
{
    m->CourseEdit->setCurrentIndex(0);
    m->ReferenceEdit->setCurrentIndex(1);
    // Typed as free text instead of picked from the list. 1852 metres are exactly one nautical
    // mile.
    m->LengthEdit->setEditText(QStringLiteral("1852"));
    m->LengthEditExit();
    m->LattitudeEdit->setText(latitude);
    m->LattitudeEditExit();
    m->LongtitudeEdit->setText(QStringLiteral("12.05,000 E"));
    m->LongtitudeEditExit();
    // The wind has no exit call: setting its text is enough for the window to take it, and it also
    // clears a grid already shown.
    m->WindEdit->setText(wind);
}

// Both overloads join the three columns of a row with '|', title row included, so the main
// window's grid and the log window's table can be compared directly.
QStringList Rows(const calc::GridModel& grid)
{
    QStringList rows;
    for (int r = 0; r < grid.RowCount(); ++r)
        rows << grid.Cell(0, r) + '|' + grid.Cell(1, r) + '|' + grid.Cell(2, r);
    return rows;
}

QStringList Rows(const QTableWidget* table)
{
    QStringList rows;
    for (int r = 0; r < ui::GridRowCount(table); ++r)
        rows << ui::GridCell(table, 0, r) + '|' + ui::GridCell(table, 1, r) + '|' + ui::GridCell(table, 2, r);
    return rows;
}

QStringList Inputs(const ui::TMainForm* m)
{
    // Shown texts only. Two equal lists do not prove equal state, so the tests also calculate
    // again from them.
    return {m->WindEdit->text(),          m->CourseEdit->currentText(), m->ReferenceEdit->currentText(),
            m->LengthEdit->currentText(), m->LattitudeEdit->text(),     m->LongtitudeEdit->text()};
}

// Calculates and waits until the recorder has written the record.
void CalculateAndWait(ui::TMainForm* m, bool undo = false)
{
    ui::RaceLog* log = ui::RaceLog::Of(m);
    undo ? m->UndoClick() : m->CalculateClick();
    // Looked up after the click, because there is no recorder until something has been recorded. A
    // failed check leaves only this helper.
    QVERIFY(log->Recorder());
    QSignalSpy written(log->Recorder(), &racelog::Recorder::written);
    // Waiting runs the event loop, for at most five seconds, until the record is reported as
    // written.
    QVERIFY(written.wait(5000));
}

ui::TRaceLogForm* OpenWindow(ui::TMainForm* m)
{
    // The window is asked for after the action has been triggered, since triggering is what opens
    // it.
    ui::RaceLog::Of(m)->OpenLog->trigger();
    return ui::RaceLog::Of(m)->Window();
}

// The record lines of the window's list, "day|time course wind reference length" each.
QStringList Listed(const ui::TRaceLogForm* w)
{
    QStringList lines;
    // The tree has two levels: days at the top and their records as children.
    for (int d = 0; d < w->Records->topLevelItemCount(); ++d) {
        const QTreeWidgetItem* day = w->Records->topLevelItem(d);
        for (int r = 0; r < day->childCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < 5; ++c)
                cells << day->child(r)->text(c);
            // The middle part is the tooltip of column 0, "Undo" for a record made by Undo and
            // empty for a calculation. The text of column 0 itself is not included.
            lines << day->text(0) + '|' + day->child(r)->toolTip(0) + '|' + cells.join(' ');
        }
    }
    return lines;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which then fails the caller's comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestRaceLogWindow : public QObject {
    Q_OBJECT

private slots:
    // Sends QStandardPaths to its test locations, away from the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs after each test and each data row, also after a failure. The hooks capture locals of
    // the test by reference and must not outlive them.
    void cleanup() { ui::SetQuestionHook({}); }

    void calculateAndUndoAreRecordedAndListedNewestFirst();
    void clearedGridIsNotRecorded();
    void useThisSetupGivesTheSameGrid();
    void storedCourseOfferedWhenNotInstalledAsItWas_data();
    void storedCourseOfferedWhenNotInstalledAsItWas();
    void unwritableLogIsToldOnceAndTheGridShows();
    void dayExportsHoldEveryRecordOfTheDay();
    void deletingOldRecordsAsksFirst();
};

void TestRaceLogWindow::calculateAndUndoAreRecordedAndListedNewestFirst()
{
    ProgramFixture f;
    f.StartShown({{"test.crs", SmallCourseLines()}});
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    CalculateAndWait(m);
    const QStringList calculated = Rows(m->GridContents());
    m->WindEdit->setText("45");  // clears the grid: no record
    // Undo puts the earlier inputs back and calculates with them, so it makes a second record
    // equal to the first except for origin and time.
    CalculateAndWait(m, true);   // Undo brings wind 30 back
    QCOMPARE(m->WindEdit->text(), QString("30"));

    racelog::Log log;
    // Opened read-only beside the running program, to check what is in the file independently of
    // the log's window.
    log.Open(racelog::LogFilePath(f.Dir()), racelog::Log::Access::ReadOnly);
    const QList<racelog::Summary> summaries = log.Summaries();
    QCOMPARE(summaries.size(), 2);
    QCOMPARE(summaries[0].origin, racelog::Origin::Undo);
    QCOMPARE(summaries[1].origin, racelog::Origin::Calculate);
    log.Close();

    ui::TRaceLogForm* w = OpenWindow(m);
    QVERIFY(w && w->isVisible());
    QVERIFY(!w->isModal());
    // The day comes from the record's own time, not from the clock now. The number in brackets
    // counts the records of that day.
    const QString today = summaries[0].localTime.date().toString(Qt::ISODate) + " (2)";
    QCOMPARE(Listed(w),
             QStringList({today + "|Undo|Test course 30 Bottom 1852 M", today + "||Test course 30 Bottom 1852 M"}));
    // The window is the system's look, not the main window's bold serif.
    QVERIFY(!w->font().bold());

    // Choosing a record shows its grid; the main window keeps its own.
    QVERIFY(w->Choose(summaries[1].id));
    QCOMPARE(Rows(w->Grid), calculated);
    QCOMPARE(Rows(m->GridContents()), calculated);
    QVERIFY(w->UseSetup->isEnabled());
    // A day's line chooses the day, not a record.
    w->Records->setCurrentItem(w->Records->topLevelItem(0));
    QVERIFY(!w->Chosen());
    QVERIFY(!w->UseSetup->isEnabled());
    QVERIFY(w->ExportCsv->isEnabled());
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
}

void TestRaceLogWindow::clearedGridIsNotRecorded()
{
    ProgramFixture f;
    f.StartShown({{"test.crs", SmallCourseLines()}});
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    // The inputs are valid, but nothing has been calculated. Neither this change nor clearing the
    // grid may count as a result.
    m->WindEdit->setText("31");
    m->ClearResultGrid();
    // Recorder and file both appear with the first record, so a program that never calculates
    // leaves no log behind.
    QVERIFY(!ui::RaceLog::Of(m)->Recorder());
    QVERIFY(!QFileInfo::exists(racelog::LogFilePath(f.Dir())));
    // The empty window says where the log would be.
    ui::TRaceLogForm* w = OpenWindow(m);
    // Opening the window without a log file must work: the list is empty, and with no day to
    // choose the export stays disabled.
    QCOMPARE(w->Records->topLevelItemCount(), 0);
    QVERIFY(!w->ExportCsv->isEnabled());
}

void TestRaceLogWindow::useThisSetupGivesTheSameGrid()
{
    ProgramFixture f;
    f.StartShown({{"test.crs", SmallCourseLines()}, {"second.crs", SmallCourseLines("Second")}});
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    CalculateAndWait(m);
    const QStringList inputs = Inputs(m);
    const QStringList grid = Rows(m->GridContents());

    // Another course, other texts, nautical miles.
    m->ApplyOptions(1, 1);
    m->CourseEdit->setCurrentIndex(1);
    m->WindEdit->setText("200");
    QCOMPARE(m->CourseEdit->currentText(), QString("Second"));

    ui::TRaceLogForm* w = OpenWindow(m);
    // Column 0 of a record's line carries the record's id as a 64-bit number under Qt::UserRole,
    // which is what Choose() takes.
    QVERIFY(w->Choose(w->Records->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toLongLong()));
    w->UseSetup->click();
    // The texts match only if the options went back too, as the next two checks confirm.
    QCOMPARE(Inputs(m), inputs);
    QCOMPARE(state::State().DistanceUnit, 0);
    QCOMPARE(state::State().PositionFormat, 0);
    // Normal colour means that each field passed its check. Setting the texts alone could leave
    // some marked as unchecked or invalid.
    for (QWidget* field : std::initializer_list<QWidget*>{m->WindEdit, m->CourseEdit, m->ReferenceEdit, m->LengthEdit,
                                                          m->LattitudeEdit, m->LongtitudeEdit})
        QVERIFY2(ui::HasNormalColour(field), qPrintable(field->accessibleName()));
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    // Calculating again proves that the state behind the fields was restored and not just their
    // texts.
    m->CalculateClick();
    QCOMPARE(Rows(m->GridContents()), grid);
}

void TestRaceLogWindow::storedCourseOfferedWhenNotInstalledAsItWas_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("question");
    // "removed" takes the course out of the program's list, while "gone" leaves it listed and
    // deletes its file. The questions differ accordingly.
    QTest::newRow("removed from the list") << "removed"
                                           << "The course \"Test course\" is not installed.";
    QTest::newRow("file changed") << "changed"
                                  << "of the course \"Test course\" holds other lines now.";
    QTest::newRow("file gone") << "gone"
                               << "of the course \"Test course\" is missing.";
}

void TestRaceLogWindow::storedCourseOfferedWhenNotInstalledAsItWas()
{
    QFETCH(QString, change);
    QFETCH(QString, question);
    ProgramFixture f;
    // The second course keeps the list from being empty once the first is removed.
    f.StartShown({{"test.crs", SmallCourseLines()}, {"second.crs", SmallCourseLines("Second")}});
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    CalculateAndWait(m);
    const QStringList inputs = Inputs(m);
    const QStringList grid = Rows(m->GridContents());

    QStringList lines = SmallCourseLines();
    if (change == "removed") {
        // Installing again with the second course alone replaces the list, so the recorded course
        // is no longer in it.
        f.Install({{"second.crs", SmallCourseLines("Second")}});
    } else if (change == "changed") {
        lines[15 + 1] = "140";  // Top moves
        f.WriteFile("test.crs", lines);
    } else {
        QVERIFY(QFile::remove(f.PathOf("test.crs")));
    }
    // The running program has to read the list again to notice the change on disk.
    m->ReadSetupFile();
    // With no course selected, an empty course text after the refusal shows that nothing was taken
    // over.
    m->CourseEdit->setCurrentIndex(-1);

    ui::TRaceLogForm* w = OpenWindow(m);
    QVERIFY(w->Choose(w->Records->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toLongLong()));
    QStringList asked;
    bool answer = false;
    // `answer` is captured by reference, so this one hook first declines and later accepts.
    ui::SetQuestionHook([&](const QString& text) {
        asked << text;
        return answer;
    });
    // Declined: nothing changes.
    w->UseSetup->click();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(question), qPrintable(asked[0]));
    QVERIFY2(asked[0].contains("the race log"), qPrintable(asked[0]));
    QCOMPARE(m->CourseEdit->currentText(), QString());
    QCOMPARE(m->WindEdit->text(), QString("30"));

    // Accepted: the stored lines are calculated with, as the log keeps them.
    answer = true;
    w->UseSetup->click();
    QCOMPARE(Inputs(m), inputs);
    // The stored lines win over the disk: in the "changed" case the file now holds 140 in one
    // line, yet the course calculated with is the recorded one.
    QCOMPARE(state::State().Course.Lines(), SmallCourseLines());
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    m->CalculateClick();
    QCOMPARE(Rows(m->GridContents()), grid);
    // The points are the course lines that follow the header, so skipping as many lines as the
    // header has leaves exactly them.
    QCOMPARE(m->Shown().coursePoints, SmallCourseLines().mid(m->Shown().courseHeader.size()));
}

void TestRaceLogWindow::unwritableLogIsToldOnceAndTheGridShows()
{
    ProgramFixture f;
    // Declared after the fixture and therefore destroyed before it, while the fixture still
    // exists.
    WriteProtect guard(f.Dir());
    if (!guard.Reason().isEmpty())
        QSKIP(qPrintable(guard.Reason()));
    f.StartShown({{"test.crs", SmallCourseLines()}});
    ui::TMainForm* m = f.form;
    // Only now, because StartShown() has to write the course files into the same directory first.
    QVERIFY(guard.Protect());
    Fill(m, "30");
    m->CalculateClick();
    // Checked straight after the click: the grid must not wait for the log or depend on it.
    QCOMPARE(m->GridRowCount(), 3);
    // The failure is reported later than the calculation, so the check is repeated while events
    // run. It is told as information, not as an error, because the result itself is good.
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.messages.size(), 1, 5000);
    QCOMPARE(f.messages.messages[0].kind, QString("info"));
    QVERIFY2(f.messages.messages[0].text.contains(racelog::LogFilePath(f.Dir())),
             qPrintable(f.messages.messages[0].text));

    m->WindEdit->setText("60");
    m->CalculateClick();
    const QStringList second = Rows(m->GridContents());
    QCOMPARE(second.size(), 3);
    // That no second message comes can only be checked by giving it time to arrive.
    QTest::qWait(500);
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(Rows(m->GridContents()), second);
    // Stopped explicitly while the guard is still alive. Left to the destructors, the guard would
    // go first and the program would end with it already gone.
    f.Stop();
}

void TestRaceLogWindow::dayExportsHoldEveryRecordOfTheDay()
{
    ProgramFixture f;
    f.StartShown({{"test.crs", SmallCourseLines()}});
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    CalculateAndWait(m);
    m->WindEdit->setText("60");
    CalculateAndWait(m);

    ui::TRaceLogForm* w = OpenWindow(m);
    w->Records->setCurrentItem(w->Records->topLevelItem(0));
    // Dereferencing is sound because a day's line has just been made current.
    const QDate day = *w->ChosenDay();
    // Guarded() turns a failure inside into a message, so the next check also covers the exports.
    ui::Guarded([&] {
        w->ExportCsvTo(f.PathOf("day.csv"), day);
        w->ExportPdfTo(f.PathOf("day.pdf"), day);
    });
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    racelog::Log log;
    log.Open(racelog::LogFilePath(f.Dir()), racelog::Log::Access::ReadOnly);
    QCOMPARE(ReadAll(f.PathOf("day.csv")), log.DayCsv(day));
    // One header line and two buoys for each of two records make 5 line ends.
    QCOMPARE(ReadAll(f.PathOf("day.csv")).count("\r\n"), 1 + 2 * 2);  // header, two buoys per record
    // One page per record: the small course's sheet fits on a page.
    const QByteArray pdf = ReadAll(f.PathOf("day.pdf"));
    QVERIFY(pdf.startsWith("%PDF"));
    // The pattern needs a character other than "s" after "/Page", so the "/Pages" tree node is not
    // counted. Latin-1 maps each byte to one character, which keeps the binary parts harmless.
    QCOMPARE(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")), 2);

    // An export over the program's own list is refused, as the File menu's are.
    ui::Guarded([&] { w->ExportCsvTo(f.PathOf("Setup.dat"), day); });
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages[0].kind, QString("error"));
}

void TestRaceLogWindow::deletingOldRecordsAsksFirst()
{
    ProgramFixture f;
    f.StartShown({{"test.crs", SmallCourseLines()}});
    ui::TMainForm* m = f.form;
    Fill(m, "30");
    CalculateAndWait(m);
    {
        // Two records of earlier days, beside today's.
        racelog::Log log;
        // The block closes this log before the window reads the file and deletes from it.
        log.Open(racelog::LogFilePath(f.Dir()), racelog::Log::Access::ReadWrite);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The shown result is stored again with earlier times, 86,400,000 ms to the day. The
        // qint64 factor keeps the product in 64 bits.
        for (int days : {3, 10})
            log.Add(racelog::MakeRecord(m->Shown(), now - days * qint64{86'400'000}));
    }
    ui::TRaceLogForm* w = OpenWindow(m);
    QCOMPARE(w->Records->topLevelItemCount(), 3);
    // Five days back lies between the records of 3 and 10 days ago, so just the oldest one is due
    // for deletion.
    w->DeleteBefore->setDate(QDate::currentDate().addDays(-5));

    QStringList asked;
    bool answer = false;
    ui::SetQuestionHook([&](const QString& text) {
        asked << text;
        return answer;
    });
    w->Delete->click();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QDate::currentDate().addDays(-5).toString(Qt::ISODate)), qPrintable(asked[0]));
    // Declining leaves all three days in the list.
    QCOMPARE(w->Records->topLevelItemCount(), 3);

    answer = true;
    w->Delete->click();
    QCOMPARE(w->Records->topLevelItemCount(), 2);
    // This is the only message of the whole test, so the declined attempt reported nothing. The
    // number counts deleted records, not days.
    QCOMPARE(f.messages.Texts(), QStringList({"Records deleted from the race log: 1"}));
}

QTEST_MAIN(TestRaceLogWindow)
#include "tst_racelogwindow.moc"
