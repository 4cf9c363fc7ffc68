#include "install/programdir.h"

#include "course/setupfile.h"
#include "install/layout.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace install {

namespace {

bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }

void MakeDirectory(const QString& dir)
{
    if (!QDir().mkpath(dir))
        throw plat::FileError(QStringLiteral("Cannot create directory \"%1\"").arg(QDir::toNativeSeparators(dir)));
}

// The bundled course files, absolute, in the order of their file names.
QStringList BundledCourses(const QString& dataDir)
{
    const QDir courses(dataDir + QStringLiteral("/courses"));
    QStringList paths;
    for (const QString& name : courses.entryList({QStringLiteral("*.crs")}, QDir::Files, QDir::Name))
        paths.append(QDir::toNativeSeparators(courses.absoluteFilePath(name)));
    return paths;
}

// Appends a course as the installation dialog does: the first line of its
// file unchanged, then its absolute path.
void AppendCourse(QStringList& setupLines, const QString& path)
{
    const QStringList lines = plat::LoadTextFile(path);
    setupLines.append(lines.isEmpty() ? QString() : lines.first());
    setupLines.append(path);
}

}  // namespace

QString InstalledDataDir(const QString& executableDir)
{
    const QString dir = QDir::cleanPath(executableDir + QLatin1Char('/') + QLatin1String(kDataFromBin));
    return QFileInfo(dir + QStringLiteral("/courses")).isDir() ? dir : QString();
}

QString UserProgramDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/gps-kelvane");
}

void PrepareUserProgramDir(const QString& userDir, const QString& dataDir, const QString& version)
{
    MakeDirectory(userDir);
    const QDir dir(userDir);
    const QString stampPath = dir.filePath(kBundledFileName);
    const QStringList stamp = IsFile(stampPath) ? plat::LoadTextFile(stampPath) : QStringList();
    const bool sameInstall = stamp.size() >= 2 && stamp[0] == version && stamp[1] == dataDir;
    const bool hasSetup = IsFile(dir.filePath(course::kSetupFileName));
    bool complete = hasSetup;
    for (const QString& name : kHelpFileNames)
        complete = complete && IsFile(dir.filePath(name));
    if (sameInstall && complete)
        return;

    for (const QString& name : kHelpFileNames) {
        const QString source = dataDir + QLatin1Char('/') + name;
        if (IsFile(source))
            plat::SaveTextFile(dir.filePath(name), plat::LoadTextFile(source));
    }

    // A course offered before stays as the user left it: removed ones do not
    // come back. A list that is missing starts again from every bundled course.
    const QStringList offered = stamp.mid(2);
    const QStringList bundled = BundledCourses(dataDir);
    QStringList lines = hasSetup ? course::ReadSetupLines(userDir) : QStringList{course::kSetupFileHeader};
    // A file with a wrong first line is left for the program's own check at
    // its first activation, which keeps a copy of it; its courses count as
    // not offered yet, so the next start offers them to the new list.
    if (!course::HasSetupHeader(lines))
        return;
    bool changed = !hasSetup;
    for (const QString& path : bundled) {
        if ((hasSetup && offered.contains(path)) || course::IsPathInstalled(lines, path))
            continue;
        AppendCourse(lines, path);
        changed = true;
    }
    if (changed)
        course::WriteSetupLines(userDir, lines);

    QStringList newStamp{version, dataDir};
    newStamp += offered;
    for (const QString& path : bundled) {
        if (!offered.contains(path))
            newStamp.append(path);
    }
    plat::SaveTextFile(stampPath, newStamp);
}

QString EnterProgramDir(const QString& executableDir, const QString& version)
{
    // The common case costs one look at the working directory.
    if (IsFile(course::kSetupFileName))
        return QDir::currentPath();
    const QString dataDir = InstalledDataDir(executableDir);
    if (dataDir.isEmpty())
        return QDir::currentPath();
    const QString userDir = UserProgramDir();
    MakeDirectory(userDir);
    course::EnterDirectory(userDir);
    PrepareUserProgramDir(userDir, dataDir, version);
    course::EnterDirectory(userDir);
    return QDir::currentPath();
}

QString EnterProgramDir(const QString& version)
{
    if (IsFile(course::kSetupFileName))
        return QDir::currentPath();
    return EnterProgramDir(QCoreApplication::applicationDirPath(), version);
}

}  // namespace install
