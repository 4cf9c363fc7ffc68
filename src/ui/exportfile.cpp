#include "ui/exportfile.h"

#include "core/state.h"
#include "course/setupfile.h"
#include "platform/files.h"

#include <QDir>

namespace ui {

void WriteExportFile(const QString& path, const QByteArray& bytes)
{
    const core::ProgramState& s = core::State();
    plat::RefuseSameFile(path, QDir(s.ProgramDir).filePath(course::kSetupFileName), QStringLiteral("the list of courses"));
    for (const QString& course : s.CoursePaths)
        if (!course.isEmpty())
            plat::RefuseSameFile(path, QDir(s.ProgramDir).filePath(course), QStringLiteral("the course file"));
    plat::WriteFileAtomically(path, bytes, {}, plat::PipeReader::Required);
}

}  // namespace ui
