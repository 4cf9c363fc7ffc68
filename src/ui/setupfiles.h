// The set-up items of the main window's "&File" menu: open and save a
// set-up file (setup/setup.h) and the last eight set-ups opened or saved.
//
// Opening puts the set-up's inputs into the window as typing them would:
// the options first, then the course choice, then each field with its
// change and leave checks, so colours and messages are those of typing. A
// set-up whose course is not installed, or whose installed file is missing
// or holds other lines, says so and offers the course as the set-up stores
// it (TMainForm::UseStoredCourse). A set-up the reader refuses shows its
// message and leaves the window as it was. The race log's "Use this
// set-up" goes through the same Apply.
#pragma once

#include "setup/setup.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace ui {

class TMainForm;

class SetupFiles : public QObject {
    Q_OBJECT

public:
    // The most set-ups the recent list holds.
    static constexpr int kRecentCount = 8;

    // Adds its items to `menu`, the window's "&File" menu, and a separator.
    SetupFiles(TMainForm* form, QMenu* menu);

    QAction* OpenSetup = nullptr;
    QAction* SaveSetup = nullptr;
    QMenu* Recent = nullptr;

    // The menu commands; each asks for a file first.
    void OpenSetupClick();
    void SaveSetupClick();

    // Reads `path` and applies it; a refused file shows its message and
    // changes nothing. Returns whether the set-up was applied.
    bool OpenSetupFile(const QString& path);
    // Writes the window's set-up into `path`. Throws plat::Error naming the
    // file (setup::SetupError for a set-up that would be refused, or when no
    // course is loaded).
    void SaveSetupFile(const QString& path);

    // Opens `path` once the window has taken its list of courses: call it
    // after the window is shown (its first activation is queued then).
    void OpenAtStart(const QString& path);

    // The window's inputs as a set-up; its course is the loaded one.
    setup::Setup CurrentSetup() const;
    // Puts `setup` into the window as typing would. `source` names where it
    // came from in the question about a stored course. False when the user
    // declined the stored course (nothing changed then).
    bool Apply(const setup::Setup& setup, const QString& source);

    // The recent set-ups, newest first (QSettings "setups/recent").
    static QStringList RecentFiles();

    // The set-up files of a main window.
    static SetupFiles* Of(const TMainForm* form);

private:
    void Remember(const QString& path);
    void FillRecent();

    TMainForm* form_;
};

}  // namespace ui
