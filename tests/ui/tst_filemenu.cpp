// The File menu in the real window: its items and when they are enabled,
// export through the real file dialog, a failed save, saves that must not
// replace the program's own files, pipes or devices, Ctrl+C in the grid, the
// PDF of the shown result and the crib sheet dialog, which must agree with
// Calculate for every wind and change nothing in the window.
#include "uifixture.h"

#include "support/writeprotect.h"

#include "export/degrees.h"
#include "export/positionfiles.h"
#include "platform/modules.h"
#include "ui/cribsheetdialog.h"
#include "ui/filemenu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using testing::Choose;
using testing::ProgramFixture;
using testing::SmallCourseLines;
using testing::Type;

namespace {

// Runs `answer` on the next modal dialog of type D once it is open.
template <class D>
void WhenOpen(std::function<void(D*)> answer)
{
    // The timer polls because a modal dialog usually runs its own event loop inside the call that
    // opens it: the code after that call can't answer it, but a timer still fires in the inner
    // loop. Call this before the action that opens the dialog.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // A modal dialog of another type gives null here and the wait goes on, so answers for two
        // types can be pending at the same time.
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // The timer stops before the answer runs, since an answer can process events and would
            // otherwise be started again on the same dialog. It is deleted later, not here,
            // because this lambda belongs to its running connection.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

// Answers a save dialog as a user does: picks the file type, types the name
// into the name field and presses Enter.
void AnswerSaveDialog(const QString& path, const QString& filter = {})
{
    // Path and filter are captured by value: the answer runs after this function has returned.
    WhenOpen<QFileDialog>([path, filter](QFileDialog* dialog) {
        if (!filter.isEmpty())
            if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                // setCurrentIndex does not emit the signals of a user's choice, so they are sent
                // by hand below. The filter must equal the list entry exactly, as findText gives
                // -1 for a text it doesn't find.
                const int index = types->findText(filter);
                types->setCurrentIndex(index);
                emit types->activated(index);  // as a click in the list does
                emit types->textActivated(filter);
            }
        // The file type is chosen before the name because Return accepts the dialog. The object
        // names are those of Qt's own file dialog, so the lookup needs that one and not a native
        // dialog.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// A file that can't be opened reads as empty, so compare with contents known not to be empty when
// the file must exist.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GridCell takes the column first, then the row. Row 0 is the header, so a changed heading shows
// up in a comparison too.
QStringList GridRows(const ui::TMainForm* m)
{
    QStringList rows;
    for (int r = 0; r < m->GridRowCount(); ++r)
        rows << m->GridCell(0, r) + '|' + m->GridCell(1, r) + '|' + m->GridCell(2, r);
    return rows;
}

// The six inputs as text, taken before and after an action to show that it left them alone.
QStringList Inputs(const ui::TMainForm* m)
{
    return {m->WindEdit->text(),          m->CourseEdit->currentText(), m->ReferenceEdit->currentText(),
            m->LengthEdit->currentText(), m->LattitudeEdit->text(),     m->LongtitudeEdit->text()};
}

}  // namespace

// Each test makes its own ProgramFixture, calls Start to fill in a valid course, and usually
// Calculate to get a result, before it uses menu_. Answers to dialogs are armed with WhenOpen or
// AnswerSaveDialog before the menu item is triggered. Failures are read from the fixture's
// recorded messages rather than from message boxes.
class TestFileMenu : public QObject {
    Q_OBJECT

private:
    // Fills every input but the wind. The length of 1852 m is one minute of latitude, so at wind 0
    // Top lies exactly one minute north of Bottom: 55.40,123 N gives 55.41,123 N. Tests rely on
    // this for their expected positions.
    void Start(ProgramFixture& f, const QString& lat = QStringLiteral("55.40,123 N"))
    {
        f.StartShown({{"test.crs", SmallCourseLines()}});
        menu_ = ui::FileMenu::Of(f.form);
        QVERIFY(menu_);
        Choose(f.form->CourseEdit, 0);
        ui::TMainForm* m = f.form;
        Choose(m->ReferenceEdit, 1);  // Bottom
        Type(m->LengthEdit, "1852");
        Leave(m->LengthEdit);
        Type(m->LattitudeEdit, lat);
        Leave(m->LattitudeEdit);
        Type(m->LongtitudeEdit, "12.05,000 E");
        Leave(m->LongtitudeEdit);
        // Messages from the set-up are dropped, so a test counts those of its own steps only.
        f.messages.Clear();
    }
    // Moves the focus from the field to the window's table, so that the field sees a real end of
    // editing.
    void Leave(QWidget* field) { testing::LeaveTo(field, field->window()->findChild<QTableWidget*>()); }
    // Expects success and an empty message list beforehand: a message left by an earlier step
    // fails the check here. A test that has provoked an error must clear the list before it
    // calculates again.
    void Calculate(ProgramFixture& f, const QString& wind)
    {
        Type(f.form->WindEdit, wind);
        QTest::mouseClick(f.form->Calculate, Qt::LeftButton);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    }

    // Saves the shown result to `path` as `how` says (gpx, csv, pdf, crib csv
    // or crib pdf), the messages recorded.
    void Save(const QString& how, const QString& path)
    {
        // The grid exports skip the file dialog and go straight to the menu's save methods.
        // Guarded turns a failure in them into a recorded message, which the tests then compare.
        if (!how.startsWith(QLatin1String("crib"))) {
            ui::Guarded([&] {
                if (how == QLatin1String("pdf"))
                    menu_->SavePdfTo(path);
                else
                    menu_->ExportTo(path, how == QLatin1String("csv"));
            });
            return;
        }
        // The crib sheet can be saved only from its open dialog, so the save happens inside the
        // answer. The lambda holds references to locals of this function, which is why Save
        // doesn't return normally until the flag is set.
        bool saved = false;
        WhenOpen<ui::TCribSheetForm>([&](ui::TCribSheetForm* dialog) {
            ui::Guarded([&] {
                if (how == QLatin1String("crib pdf"))
                    dialog->SavePdfTo(path);
                else
                    dialog->SaveCsvTo(path);
            });
            saved = true;
            // The dialog is closed after the save, whether that failed or not; left open, it would
            // remain the active modal widget for the steps that follow.
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        });
        menu_->CribSheet->trigger();
        QTRY_VERIFY(saved);
    }

    // The sheet in the PDF at `path` holds every cell of the grid and the course.
    void CheckSheet(ProgramFixture& f, const QString& pdftotext, const QString& path)
    {
        // The last argument "-" sends the text to standard output, and -layout keeps the cells of
        // a row together on their line.
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // Starts at row 0, so the column headings must be in the PDF as well. Only the presence of
        // each text is checked, not its place on the page.
        for (int r = 0; r < f.form->GridRowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                QVERIFY2(text.contains(f.form->GridCell(c, r)), qPrintable(f.form->GridCell(c, r)));
        QVERIFY(text.contains("Test course"));
    }

    // Set by Start from the form of the current fixture; use it only after Start and while that
    // fixture lives.
    ui::FileMenu* menu_ = nullptr;
    // One folder for the whole run, shared by all tests and data rows.
    // failedExportLeavesTheOldFile expects old.gpx to be the only file in it, so a test that runs
    // earlier must not leave a file here.
    QTemporaryDir out_;

private slots:
    void menuItemsAndShortcuts();
    void enabledWhileAResultIsShown();
    void exportThroughTheFileDialog_data();
    void exportThroughTheFileDialog();
    void failedExportLeavesTheOldFile();
    void readOnlyFolderKeepsTheOldFile();
    void exportsNeverReplaceTheProgramsFiles_data();
    void exportsNeverReplaceTheProgramsFiles();
    void exportsIntoPipesAndDevices_data();
    void exportsIntoPipesAndDevices();
    void ctrlCCopiesTheGridWithItsHeader();
    void pdfHoldsEveryShownPosition();
    void printThroughThePrintDialog_data();
    void printThroughThePrintDialog();
    void printWithoutThePrintModule();
    void cribSheetAgreesWithCalculateAndChangesNothing();
    void cribSheetRefusesABadRange();
};

void TestFileMenu::menuItemsAndShortcuts()
{
    ProgramFixture f;
    Start(f);
    const QList<QAction*> menus = f.form->menuBar()->actions();
    QCOMPARE(menus.front()->text(), QString("&File"));
    QCOMPARE(menus.value(1)->text(), QString("&Options"));
    // Text and shortcut are joined by a space, so an item without a shortcut ends in one, as in
    // "Race &log... ". PortableText keeps the shortcut names independent of platform and language.
    QStringList items;
    for (QAction* a : menus.front()->menu()->actions())
        if (!a->isSeparator())
            items << a->text() + ' ' + a->shortcut().toString(QKeySequence::PortableText);
    QCOMPARE(items, QStringList({"&Open set-up... Ctrl+O", "&Save set-up... Ctrl+S", "&Recent set-ups ",
                                 "&Export positions... Ctrl+E", "&Print... Ctrl+P", "Save as P&DF... ",
                                 "Crib &sheet... ", "Race &log... ", "E&xit Ctrl+Q"}));
}

void TestFileMenu::enabledWhileAResultIsShown()
{
    ProgramFixture f;
    Start(f);
    // True only if all three are enabled. Its negation would already hold with one of them
    // disabled, so the checks for the disabled state name each item.
    auto exports = [&] {
        return menu_->ExportPositions->isEnabled() && menu_->Print->isEnabled() && menu_->SavePdf->isEnabled();
    };
    // Every input but the wind is valid: the crib sheet, not the exports.
    QVERIFY(menu_->CribSheet->isEnabled());
    QVERIFY(!menu_->ExportPositions->isEnabled() && !menu_->Print->isEnabled() && !menu_->SavePdf->isEnabled());
    Calculate(f, "45");
    QVERIFY(exports());
    Type(f.form->WindEdit, "4");  // the grid is cleared
    QVERIFY(!menu_->ExportPositions->isEnabled() && !menu_->Print->isEnabled() && !menu_->SavePdf->isEnabled());
    QVERIFY(menu_->CribSheet->isEnabled());
    QTest::mouseClick(f.form->Undo, Qt::LeftButton);  // Undo shows the result again
    QVERIFY(exports());
    // X is no hemisphere, so the latitude is invalid. The item must follow the text as it is
    // typed, without the field being left; with S it is valid again.
    Type(f.form->LattitudeEdit, "55.40,123 X");  // silver while typing
    QVERIFY(!menu_->CribSheet->isEnabled());
    Type(f.form->LattitudeEdit, "55.40,123 S");
    QVERIFY(menu_->CribSheet->isEnabled());
}

void TestFileMenu::exportThroughTheFileDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("csv");
    // An empty filter makes AnswerSaveDialog leave the file type as the dialog opened with it; the
    // ending .gpx must then be added to the bare name.
    QTest::newRow("gpx by default") << "course"
                                    << ""
                                    << "course.gpx" << false;
    QTest::newRow("csv by its type") << "course"
                                     << "CSV (*.csv)"
                                     << "course.csv" << true;
    // The typed ending wins over the chosen type: the file holds CSV and keeps its name, rather
    // than becoming sheet.csv.gpx.
    QTest::newRow("csv by its name") << "sheet.csv"
                                     << "GPX 1.1 (*.gpx)"
                                     << "sheet.csv" << true;
}

void TestFileMenu::exportThroughTheFileDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, csv);
    ProgramFixture f;
    Start(f);
    Calculate(f, "217");
    // A folder of its own for each row, so that the file waited for can't come from an earlier
    // row.
    QTemporaryDir dir;
    AnswerSaveDialog(dir.filePath(name), filter);
    QTest::keyClick(f.form, Qt::Key_E, Qt::ControlModifier);
    // On a timeout the message lists what was written instead, which shows a wrong ending at once.
    QTRY_VERIFY2(QFile::exists(dir.filePath(written)), qPrintable(QDir(dir.path()).entryList(QDir::Files).join(",")));
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));

    const QByteArray bytes = ReadAll(dir.filePath(written));
    if (csv) {
        // Byte for byte, so separators, line ends and encoding count as well as the positions.
        QCOMPARE(bytes, exports::PositionsCsv(f.form->GridContents()));
        return;
    }
    const QString gpx = QString::fromUtf8(bytes);
    // Row 0 is the header and has no waypoint. The expected coordinates are converted from the
    // text shown in the grid, so the file must agree with what the user sees; the flag is false
    // for a latitude and true for a longitude.
    for (int r = 1; r < f.form->GridRowCount(); ++r) {
        const QString name = f.form->GridCell(0, r);
        const QString wpt = QStringLiteral("<wpt lat=\"%1\" lon=\"%2\">")
                                .arg(exports::ShownDegrees(f.form->GridCell(1, r), false, name),
                                     exports::ShownDegrees(f.form->GridCell(2, r), true, name));
        QVERIFY2(gpx.contains(wpt), qPrintable(wpt));
        QVERIFY(gpx.contains("<name>" + name + "</name>"));
    }
    QVERIFY(gpx.contains(QStringLiteral("wind=\"217\"")));
}

void TestFileMenu::failedExportLeavesTheOldFile()
{
    ProgramFixture f;
    // Top lies a minute of latitude north of Bottom: beyond the pole.
    Start(f, QStringLiteral("89.59,900 N"));
    // 89.59,900 plus one minute gives 90.00,900. The grid shows this result without complaint, and
    // it is the export that must refuse it.
    Calculate(f, "0");
    QCOMPARE(f.form->GridCell(1, 1), QString("90.00,900 N"));

    const QString old = out_.filePath(QStringLiteral("old.gpx"));
    {
        // The inner block closes the file, so its contents are on disk before the export looks at
        // it.
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier export\n");
    }
    // Both answers are armed at once. The first takes only the file dialog and the second only the
    // message box that opens over it, so neither can answer the other's dialog.
    AnswerSaveDialog(old);
    WhenOpen<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });  // "replace it?"
    menu_->ExportPositions->trigger();
    QTRY_COMPARE(f.messages.messages.size(), 1);
    const QString text = f.messages.messages.front().text;
    QCOMPARE(f.messages.messages.front().kind, QString("error"));
    QVERIFY2(text.contains(QDir::toNativeSeparators(old)) &&
                 text.contains("Top: the latitude 90.00,900 N lies beyond the pole"),
             qPrintable(text));
    QCOMPARE(ReadAll(old), QByteArray("earlier export\n"));
    QCOMPARE(QDir(out_.path()).entryList(QDir::Files), QStringList({"old.gpx"}));  // no temporary file left

    // A folder that does not exist: the box names the file, nothing is made.
    f.messages.Clear();
    Calculate(f, "180");  // south of the reference: writable
    const QString missing = out_.filePath(QStringLiteral("no such folder/course.csv"));
    ui::Guarded([&] { menu_->ExportTo(missing, true); });
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY2(f.messages.messages.front().text.contains(QDir::toNativeSeparators(missing)),
             qPrintable(f.messages.Texts().join("")));
    QVERIFY(!QFile::exists(missing));
}

void TestFileMenu::readOnlyFolderKeepsTheOldFile()
{
    // The folder is made first and the test skipped where write protection can't be had, since the
    // export would then succeed and prove nothing.
    WriteProtect folder(out_.filePath(QStringLiteral("readonly")));
    if (!folder.Reason().isEmpty())
        QSKIP(qPrintable(folder.Reason()));
    ProgramFixture f;
    Start(f);
    Calculate(f, "0");
    const QString old = out_.filePath(QStringLiteral("readonly/kept.gpx"));
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier export\n");
    }
    // Protected only now, because the old file could not be created in the folder afterwards.
    QVERIFY(folder.Protect());
    ui::Guarded([&] { menu_->ExportTo(old, false); });
    // Released before the checks: a failing check returns at once, and the temporary folder can't
    // be cleared while this one is read-only.
    folder.Release();
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(f.messages.messages.front().text.contains(QDir::toNativeSeparators(old)));
    QCOMPARE(ReadAll(old), QByteArray("earlier export\n"));
}

void TestFileMenu::exportsNeverReplaceTheProgramsFiles_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("target");  // a name in the program directory
    QTest::addColumn<QString>("kept");    // the file it is
    QTest::newRow("gpx over Setup.dat") << "gpx"
                                        << "Setup.dat"
                                        << "Setup.dat";
    QTest::newRow("csv over the course file") << "csv"
                                              << "test.crs"
                                              << "test.crs";
    // The hard link has another name but is the same file, so comparing paths is not enough to
    // recognise it. The test makes hard.crs and list.lnk itself, after Start.
    QTest::newRow("pdf over a hard link to the course file") << "pdf"
                                                             << "hard.crs"
                                                             << "test.crs";
    QTest::newRow("csv over a link to Setup.dat") << "csv"
                                                  << "list.lnk"
                                                  << "Setup.dat";
    QTest::newRow("crib csv over the course file") << "crib csv"
                                                   << "test.crs"
                                                   << "test.crs";
    QTest::newRow("crib pdf over Setup.dat") << "crib pdf"
                                             << "Setup.dat"
                                             << "Setup.dat";
}

// Each replaced the list of courses or the course shown, which came back
// only from a backup or not at all.
void TestFileMenu::exportsNeverReplaceTheProgramsFiles()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QFETCH(QString, kept);
    ProgramFixture f;
    Start(f);
    Calculate(f, "0");
    // Made after Start, when test.crs and Setup.dat exist in the program directory. Every row gets
    // both links, though just two of them use one as the target.
    QCOMPARE(::link(QFile::encodeName(f.PathOf("test.crs")).constData(),
                    QFile::encodeName(f.PathOf("hard.crs")).constData()),
             0);
    QVERIFY(QFile::link(f.PathOf("Setup.dat"), f.PathOf("list.lnk")));
    const QByteArray before = ReadAll(f.PathOf(kept));

    Save(how, f.PathOf(target));
    // The message names the target as it was asked for and then the file it really is: for
    // list.lnk it gives the path of the link, followed by the list of courses and the path of
    // Setup.dat.
    QCOMPARE(f.messages.Texts(),
             QStringList{QStringLiteral("Cannot write file \"%1\": it is the same file as %2 \"%3\"")
                             .arg(QDir::toNativeSeparators(f.PathOf(target)),
                                  kept == QLatin1String("Setup.dat") ? QStringLiteral("the list of courses")
                                                                     : QStringLiteral("the course file"),
                                  QDir::toNativeSeparators(f.PathOf(kept)))});
    QCOMPARE(ReadAll(f.PathOf(kept)), before);
    // A save that renames a new file over its target would replace the link and leave Setup.dat
    // intact, which the comparison of contents would miss.
    QVERIFY(QFileInfo(f.PathOf("list.lnk")).isSymLink());
}

void TestFileMenu::exportsIntoPipesAndDevices_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("target");   // fifo, no reader or null
    QTest::addColumn<QString>("message");  // after the quoted path; "" for none
    QTest::newRow("csv into a named pipe") << "csv"
                                           << "fifo"
                                           << "";
    QTest::newRow("gpx into a named pipe that nobody reads") << "gpx"
                                                             << "no reader"
                                                             << ": it is a named pipe that nobody reads";
    QTest::newRow("pdf into a copy of /dev/null") << "pdf"
                                                  << "null"
                                                  << "";
    QTest::newRow("crib csv into a copy of /dev/null") << "crib csv"
                                                       << "null"
                                                       << "";
}

// A pipe or device was replaced by an ordinary file; a pipe without a reader
// must not hold the window either.
void TestFileMenu::exportsIntoPipesAndDevices()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QString path = out_.filePath(QStringLiteral("target"));
    const QByteArray name = QFile::encodeName(path);
    // All rows use the same path, and mknod and mkfifo fail if it exists, as it may after a row
    // that ended early.
    QFile::remove(path);
    if (target == QLatin1String("null")) {
        // Character device 1, 3 is the null device on Linux. Making a node usually needs
        // privileges, so a refusal skips the row instead of failing it.
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP(qPrintable(QStringLiteral("cannot make a device node here (%1)").arg(qt_error_string(errno))));
    } else {
        // For the row with a reader, the read end is opened next with O_NONBLOCK, because a plain
        // open of a pipe waits until the other end is opened too. In the row without a reader the
        // descriptor stays -1.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    }
    // A reader that is there before the export and reads once it is done:
    // a CSV of three buoys fits into the pipe.
    const int reader =
        target == QLatin1String("fifo") ? ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ProgramFixture f;
    Start(f);
    Calculate(f, "0");
    // Opening a pipe for writing normally waits for a reader. The clock starts after the set-up,
    // so it times the save alone.
    QElapsedTimer clock;
    clock.start();
    Save(how, path);
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(f.messages.Texts(),
             message.isEmpty() ? QStringList{}
                               : QStringList{"Cannot write file \"" + QDir::toNativeSeparators(path) + "\"" + message});
    if (reader >= 0) {
        // Larger than the CSV of this small course, so a single read takes all of it.
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        // A failed read gives -1, which is raised to 0 because QByteArray takes a negative size to
        // mean text ending in a null byte. The comparison then fails on an empty array.
        QCOMPARE(QByteArray(buffer, static_cast<qsizetype>(std::max<ssize_t>(n, 0))),
                 exports::PositionsCsv(f.form->GridContents()));
    }
    struct stat info {};
    // A save through a temporary file and a rename would leave an ordinary file here, even though
    // the export reported no error.
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_mode & S_IFMT, target == QLatin1String("null") ? mode_t(S_IFCHR) : mode_t(S_IFIFO));
    QFile::remove(path);
}

void TestFileMenu::ctrlCCopiesTheGridWithItsHeader()
{
    ProgramFixture f;
    Start(f);
    Calculate(f, "0");
    // The shortcut is meant for the grid, so the grid must have the focus before the key is sent.
    f.form->Grid->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.form->Grid->hasFocus());
    // Cleared so that text copied earlier can't pass for the result.
    QApplication::clipboard()->clear();
    QTest::keyClick(f.form->Grid, Qt::Key_C, Qt::ControlModifier);
    // Cells are parted by tabs and every row, the last included, ends in a newline.
    QCOMPARE(QApplication::clipboard()->text(), QString("Name of Buoy\tLattitude\tLongtitude\n"
                                                        "Top\t55.41,123 N\t12.05,000 E\n"
                                                        "Bottom\t55.40,123 N\t12.05,000 E\n"));
}

void TestFileMenu::pdfHoldsEveryShownPosition()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    ProgramFixture f;
    Start(f);
    Calculate(f, "123");
    // The name is typed without an ending below, and the file is awaited with .pdf added.
    const QString path = out_.filePath(QStringLiteral("sheet.pdf"));
    AnswerSaveDialog(out_.filePath(QStringLiteral("sheet")));
    menu_->SavePdf->trigger();
    QTRY_VERIFY(QFile::exists(path));
    CheckSheet(f, pdftotext, path);
}

void TestFileMenu::printThroughThePrintDialog_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("printed") << true;
    QTest::newRow("cancelled") << false;
}

// The print dialog opens over the window; printing to a PDF file as a user
// chooses it there gives the sheet, cancelling prints nothing and says nothing.
void TestFileMenu::printThroughThePrintDialog()
{
    QFETCH(bool, print);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    // Printing needs a module from this folder; printWithoutThePrintModule shows what happens when
    // it isn't there.
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
    ProgramFixture f;
    Start(f);
    Calculate(f, "123");
    // Named after the data row, so the cancelled row looks for a file that the printed row can't
    // have made.
    const QString path = out_.filePath(QLatin1String(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    QString shownOver;
    WhenOpen<QPrintDialog>([&shownOver, path, print](QPrintDialog* dialog) {
        // Also serves as the sign that the dialog has opened. Without a parent the name stays
        // empty, and the wait after the trigger times out.
        shownOver = dialog->parentWidget() ? dialog->parentWidget()->objectName() : QString();
        if (!print) {
            dialog->reject();
            return;
        }
        // These are the object names and the entry text of Qt's own print dialog for Unix, not of
        // this program.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(printers && name);
        printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
        name->setText(path);
        dialog->accept();
    });
    menu_->Print->trigger();
    QTRY_VERIFY(!shownOver.isEmpty());
    QCOMPARE(shownOver, f.form->objectName());
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    // One comparison for both rows: the file must exist after printing and must not after
    // cancelling.
    QCOMPARE(QFile::exists(path), print);
    if (print)
        CheckSheet(f, pdftotext, path);
}

void TestFileMenu::printWithoutThePrintModule()
{
    QTemporaryDir empty;
    plat::SetModuleFolder(empty.path());
    ProgramFixture f;
    Start(f);
    Calculate(f, "123");
    menu_->Print->trigger();
    // Put back before the check, since a failing comparison returns at once and would leave the
    // empty folder set for later tests.
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
    QCOMPARE(f.messages.Texts(), QStringList({"Cannot print: module kelvane-print.so is not installed."}));
}

void TestFileMenu::cribSheetAgreesWithCalculateAndChangesNothing()
{
    ProgramFixture f;
    Start(f);
    ui::TMainForm* m = f.form;
    Calculate(f, "45");
    // A latitude typed and not yet left when the menu takes the keyboard:
    // the crib sheet takes it as Calculate would.
    m->LattitudeEdit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m->LattitudeEdit->hasFocus());
    Type(m->LattitudeEdit, "55.41,500 N");
    Calculate(f, "45");
    // Taken after the second calculation, so that the grid and the undo snapshot already belong to
    // the latitude just typed.
    const QStringList inputs = Inputs(m);
    const QStringList grid = GridRows(m);
    const QStringList snapshot = state::State().UndoSnapshot;
    // The field has the focus again when the menu item is triggered, so opening the crib sheet
    // interrupts an edit as it would for a user.
    m->LattitudeEdit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m->LattitudeEdit->hasFocus());

    QList<QStringList> preview;
    const QString csvPath = out_.filePath(QStringLiteral("crib.csv"));
    WhenOpen<ui::TCribSheetForm>([&](ui::TCribSheetForm* dialog) {
        // From 0 to 355 in steps of 5 gives 355 / 5 + 1 = 72 rows.
        QCOMPARE(dialog->FromEdit->text(), QString("0"));
        QCOMPARE(dialog->ToEdit->text(), QString("355"));
        QCOMPARE(dialog->StepEdit->text(), QString("5"));
        QCOMPARE(dialog->Preview->model()->rowCount(), 72);
        // A range that passes through north: 340 to 20 in steps of 20 gives the winds 340, 0 and
        // 20, the three rows awaited below.
        Type(dialog->FromEdit, "340");
        Type(dialog->ToEdit, "20");
        Type(dialog->StepEdit, "20");
        // The cells are copied as text while the dialog is open, because the comparison with
        // Calculate comes after it has closed.
        for (int r = 0; r < dialog->Preview->model()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < dialog->Preview->model()->columnCount(); ++c)
                row << dialog->Preview->model()->index(r, c).data().toString();
            preview << row;
        }
        ui::Guarded([&] { dialog->SaveCsvTo(csvPath); });
        QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
    });
    menu_->CribSheet->trigger();
    QTRY_COMPARE(preview.size(), 3);
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    QVERIFY(!QApplication::activeModalWidget());

    // Nothing in the window changed.
    QCOMPARE(Inputs(m), inputs);
    QCOMPARE(GridRows(m), grid);
    QCOMPARE(state::State().UndoSnapshot, snapshot);
    QVERIFY(m->Undo->isEnabled());
    QVERIFY(
        ReadAll(csvPath).startsWith("Wind,Top Lattitude,Top Longtitude,Bottom Lattitude,Bottom Longtitude\r\n340,"));

    // Each row is what Calculate shows for that wind.
    for (const QStringList& row : preview) {
        // A row holds the wind and then latitude and longitude of each buoy in grid order: columns
        // 1 and 2 belong to Top, 3 and 4 to Bottom.
        Calculate(f, row[0]);
        QCOMPARE(row,
                 QStringList({row[0], m->GridCell(1, 1), m->GridCell(2, 1), m->GridCell(1, 2), m->GridCell(2, 2)}));
    }
    QCOMPARE(preview[2][0], QString("20"));
    QCOMPARE(preview[2][3], QString("55.41,500 N"));  // Bottom, the reference, at the latitude typed last
}

void TestFileMenu::cribSheetRefusesABadRange()
{
    ProgramFixture f;
    Start(f);
    bool checked = false;
    WhenOpen<ui::TCribSheetForm>([&](ui::TCribSheetForm* dialog) {
        Type(dialog->StepEdit, "0");
        QVERIFY(dialog->MessageLabel->text().startsWith("Step must be a whole number from 1 to 90"));
        QVERIFY(!dialog->SavePdfButton->isEnabled() && !dialog->SaveCsvButton->isEnabled());
        QCOMPARE(dialog->Preview->model()->rowCount(), 0);
        // With step 1 from wind 0, a range to 360 would have 361 rows, one too many, while a range
        // to 359 has exactly the 360 allowed.
        Type(dialog->StepEdit, "1");
        Type(dialog->ToEdit, "360");
        QVERIFY(dialog->MessageLabel->text().startsWith("A crib sheet has at most 360 rows"));
        Type(dialog->ToEdit, "359");
        QVERIFY(dialog->MessageLabel->text().isEmpty());
        QCOMPARE(dialog->Preview->model()->rowCount(), 360);
        QVERIFY(dialog->SaveCsvButton->isEnabled());
        // A check that fails inside the lambda leaves only the lambda, so this flag stays false
        // and the test also fails at its end.
        checked = true;
        dialog->reject();
    });
    menu_->CribSheet->trigger();
    QTRY_VERIFY(checked);
}

// Creates one TestFileMenu for the whole run and calls its slots in the order of declaration, so
// menu_ and out_ carry over from test to test.
QTEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
