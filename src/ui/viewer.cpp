#include "ui/viewer.h"

#include "core/state.h"

#include <QProcess>

namespace ui {

namespace {

void StartDetached(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(workDir);
    (void)process.startDetached();
}

ViewerStarter& Starter()
{
    static ViewerStarter starter = StartDetached;
    return starter;
}

}  // namespace

void SetViewerStarter(ViewerStarter starter)
{
    Starter() = starter ? std::move(starter) : ViewerStarter(StartDetached);
}

void OpenTextFile(const QString& fileName)
{
    // The file name goes without a directory: the viewer resolves it against
    // its working directory, the program directory.
    Starter()(QStringLiteral("xdg-open"), {fileName}, core::State().ProgramDir);
}

void ViewHelpClick() { OpenTextFile(QStringLiteral("help.txt")); }

void ViewReadmeClick() { OpenTextFile(QStringLiteral("readme.txt")); }

}  // namespace ui
