/*
 * Both overloads first compare the target with the program's own data files and only then pass it
 * to the platform layer's atomic writer, so a refusal, thrown as an exception, leaves the target
 * untouched.
 */
#include "ui/exportfile.h"

#include "course/setupfile.h"
#include "platform/files.h"
#include "state/programstate.h"

#include <QDir>

namespace ui {

namespace {

void RefuseProgramFiles(const QString& path)
{
    const state::ProgramState& s = state::State();
    plat::RefuseSameFile(path, QDir(s.ProgramDir).filePath(course::kSetupFileName),
                         QStringLiteral("the list of courses"));
    // An empty entry would make filePath() return the program directory itself.
    for (const QString& course : s.CoursePaths)
        if (!course.isEmpty())
            plat::RefuseSameFile(path, QDir(s.ProgramDir).filePath(course), QStringLiteral("the course file"));
}

}  // namespace

void WriteExportFile(const QString& path, const QByteArray& bytes)
{
    RefuseProgramFiles(path);
    plat::WriteFileAtomically(path, bytes, {}, plat::PipeReader::Required);
}

void WriteExportFile(const QString& path, const std::function<void(QIODevice&)>& write)
{
    RefuseProgramFiles(path);
    plat::WriteFileAtomicallyStreamed(path, write, {}, plat::PipeReader::Required);
}

}  // namespace ui
