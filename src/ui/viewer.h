// The help and readme files, opened in the desktop's text viewer. The
// viewer is started as a separate program, not waited for, and its outcome
// is not examined: a missing viewer or file shows nothing in this program.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ui {

// Starts `program` with `args` in `workDir`, without a shell.
using ViewerStarter = std::function<void(const QString& program, const QStringList& args, const QString& workDir)>;

// Replaces the starter (tests record the command instead); an empty
// function restores the default, a detached process.
void SetViewerStarter(ViewerStarter starter);

// Hands the bare file name to the viewer, in the program directory.
void OpenTextFile(const QString& fileName);

// Menu "Help" > "View Help File" and "View Readme File".
void ViewHelpClick();
void ViewReadmeClick();

}  // namespace ui
