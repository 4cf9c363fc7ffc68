/*
 * Saves the main window's inputs as set-up files and puts stored ones back. Opening from the
 * dialog, the recent list or at start goes through OpenSetupFile() to Apply(), which the race log
 * calls directly. Apply() settles the course first, with a question if the installed one differs,
 * and only then changes the window, in a fixed order. The recent files live in QSettings, and
 * their menu is rebuilt each time the parent menu opens.
 */
#include "ui/setupfiles.h"

#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "state/programstate.h"
#include "ui/mainform.h"
#include "ui/question.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTimer>

namespace ui {

namespace {

const QString kRecentKey = QStringLiteral("setups/recent");
const QString kSetupFilter = QStringLiteral("GPS Kelvane set-up (*.kvset)");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Why the set-up's course cannot be chosen from the installed list as it is
// stored; empty when the installed course of that name holds its lines.
// `index` is then that course's place in the list.
QString StoredCourseFault(const setup::Setup& stored, const QStringList& names, int& index)
{
    const state::ProgramState& s = state::State();
    index = -1;
    QString fault;
    // The search goes on past a course of the right name that does not match, since names may
    // repeat. If the first of two has other lines and the second, at place 1, has the same ones,
    // the result is index 1 and no fault; if neither matches, the first fault is reported.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] != stored.courseName)
            continue;
        setup::Setup installed = stored;
        // The path comes from the installed list, at the same place as the name, so the stored
        // lines are compared with the installed file and not with the path kept in the set-up.
        installed.coursePath = plat::LineAt(s.CoursePaths, i);
        const setup::CourseFileState state = setup::CompareCourseFile(installed, s.ProgramDir);
        if (state == setup::CourseFileState::Same) {
            index = i;
            return {};
        }
        if (fault.isEmpty())
            fault =
                QStringLiteral("The course file \"%1\" of the course \"%2\" %3.")
                    .arg(QDir::toNativeSeparators(setup::CourseFilePath(installed, s.ProgramDir)), stored.courseName,
                         state == setup::CourseFileState::Missing ? QStringLiteral("is missing")
                                                                  : QStringLiteral("holds other lines now"));
    }
    if (fault.isEmpty())
        fault = QStringLiteral("The course \"%1\" is not installed.").arg(stored.courseName);
    return fault;
}

}  // namespace

SetupFiles::SetupFiles(TMainForm* form, QMenu* menu) : QObject(form), form_(form)
{
    setObjectName(QStringLiteral("SetupFiles"));
    OpenSetup = menu->addAction(QStringLiteral("&Open set-up..."));
    OpenSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveSetup = menu->addAction(QStringLiteral("&Save set-up..."));
    SaveSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Recent = menu->addMenu(QStringLiteral("&Recent set-ups"));
    Recent->setObjectName(QStringLiteral("RecentSetups"));
    // Filled from the settings when the File menu opens, not at start-up.
    Recent->menuAction()->setEnabled(false);
    menu->addSeparator();

    auto guard = [](auto handler) { return [handler] { Guarded(handler); }; };
    connect(OpenSetup, &QAction::triggered, this, guard([this] { OpenSetupClick(); }));
    connect(SaveSetup, &QAction::triggered, this, guard([this] { SaveSetupClick(); }));
    // Connected to the parent menu and not to the submenu, because the submenu's entry must be
    // enabled or disabled before it can be opened.
    connect(menu, &QMenu::aboutToShow, this, &SetupFiles::FillRecent);
}

SetupFiles* SetupFiles::Of(const TMainForm* form)
{
    return form->findChild<SetupFiles*>(QStringLiteral("SetupFiles"));
}

QStringList SetupFiles::RecentFiles()
{
    QStringList files = QSettings().value(kRecentKey).toStringList();
    // Empty entries go before the list is cut, so that they take no places from real files.
    files.removeAll(QString());
    return files.mid(0, kRecentCount);
}

void SetupFiles::Remember(const QString& path)
{
    QStringList files = RecentFiles();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removing the path first moves a file that is already listed to the front instead of listing
    // it twice: opening C in A, B, C gives C, A, B. Absolute paths make the comparison independent
    // of the current directory.
    files.removeAll(absolute);
    files.prepend(absolute);
    QSettings().setValue(kRecentKey, files.mid(0, kRecentCount));
}

void SetupFiles::FillRecent()
{
    Recent->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        // "&1 tuesday.kvset", the full name in the status line.
        QAction* item = Recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QFileInfo(files[i]).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"))));
        item->setStatusTip(QDir::toNativeSeparators(files[i]));
        // Copied for the lambda, because the list is gone by the time the item is clicked.
        const QString path = files[i];
        connect(item, &QAction::triggered, this, [this, path] { Guarded([this, path] { OpenSetupFile(path); }); });
    }
    Recent->menuAction()->setEnabled(!files.isEmpty());
}

setup::Setup SetupFiles::CurrentSetup() const
{
    const state::ProgramState& s = state::State();
    setup::Setup current;
    current.wind = form_->WindEdit->text();
    current.reference = form_->ReferenceEdit->currentText();
    current.length = form_->LengthEdit->currentText();
    current.latitude = form_->LattitudeEdit->text();
    current.longitude = form_->LongtitudeEdit->text();
    current.unit = s.DistanceUnit;
    current.format = s.PositionFormat;
    current.courseName = form_->CourseEdit->currentText();
    current.coursePath = form_->LoadedCoursePath();
    // The course's lines are stored as well as its path, which lets Apply() notice later that the
    // installed file has changed.
    current.course = s.Course;
    return current;
}

void SetupFiles::SaveSetupFile(const QString& path)
{
    // Tested before writing, so that a file already at this path is not replaced by a set-up
    // without a course.
    if (!state::State().Course.IsLoaded() || form_->CourseEdit->currentText().isEmpty())
        throw setup::SetupError(QStringLiteral("Cannot save set-up \"%1\": no course is chosen").arg(Native(path)));
    setup::WriteSetupFile(path, CurrentSetup());
    // Reached only when writing did not throw, so a failed save does not enter the recent list.
    Remember(path);
}

bool SetupFiles::OpenSetupFile(const QString& path)
{
    setup::Setup opened;
    // Only errors of reading are handled here. Those thrown later, by Apply(), pass to the caller,
    // which the menu commands wrap in Guarded().
    try {
        opened = setup::ReadSetupFile(path);
    } catch (const plat::Error& error) {
        plat::Messages().ShowError(error.text());
        return false;
    }
    // Done as soon as the file could be read, so it is listed even when the user then declines the
    // stored course.
    Remember(path);
    return Apply(opened, QStringLiteral("the set-up \"%1\"").arg(Native(path)));
}

void SetupFiles::OpenAtStart(const QString& path)
{
    // A zero timer fires once the event loop runs, after the current start-up code has returned.
    // As `this` is the context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, path] {
        if (!ProgramEnded())
            Guarded([this, &path] { OpenSetupFile(path); });
    });
}

bool SetupFiles::Apply(const setup::Setup& setup, const QString& source)
{
    int index = -1;
    const QString fault = StoredCourseFault(setup, ComboItems(form_->CourseEdit), index);
    // Asked before anything is changed, so that answering No leaves the window as it was.
    if (!fault.isEmpty() &&
        !AskYesNo(form_, QStringLiteral("Course"),
                  fault + QStringLiteral("\n\nCalculate with the course as stored in %1?").arg(source)))
        return false;

    // The options first: the texts below are read in the set-up's unit and format.
    form_->ApplyOptions(setup.format, setup.unit);
    if (index >= 0) {
        // As choosing the course from the list: emptied, then chosen, so
        // that it is loaded again even when it was the chosen one.
        form_->CourseEdit->setCurrentIndex(-1);
        form_->CourseEdit->setCurrentIndex(index);
    } else {
        // Getting here means that no installed course matched and the user agreed to the stored
        // lines.
        form_->UseStoredCourse(setup.courseName, setup.coursePath, setup.course);
    }
    // Each text set as typing sets it (the change check runs), then left
    // (the leave check stores the value), in the window's order.
    form_->WindEdit->setText(setup.wind);
    form_->WindEditExit();
    // Set through the line edit, so that a text missing from the combo box's list is taken as if
    // typed.
    form_->ReferenceEdit->lineEdit()->setText(setup.reference);
    form_->LengthEdit->lineEdit()->setText(setup.length);
    form_->LengthEditExit();
    form_->LattitudeEdit->setText(setup.latitude);
    form_->LattitudeEditExit();
    form_->LongtitudeEdit->setText(setup.longitude);
    form_->LongtitudeEditExit();
    // True says that the set-up was put into the window, not that a calculation was made.
    return true;
}

void SetupFiles::OpenSetupClick()
{
    QFileDialog dialog(form_, QStringLiteral("Open set-up"));
    dialog.setObjectName(QStringLiteral("OpenSetupDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({kSetupFilter, QStringLiteral("All files (*)")});
    // RunModal() has already run the main window's activation steps here, so they cannot come
    // after the values that opening the file sets.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenSetupFile(dialog.selectedFiles().front());
}

void SetupFiles::SaveSetupClick()
{
    const QString path = AskSaveFile(form_, QStringLiteral("SaveSetupDialog"), QStringLiteral("Save set-up"),
                                     kSetupFilter, setup::kSetupSuffix);
    if (!path.isEmpty())
        SaveSetupFile(path);
}

}  // namespace ui
