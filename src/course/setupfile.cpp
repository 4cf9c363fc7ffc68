#include "course/setupfile.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace course {

namespace {

// The backups move one place down, the oldest is dropped. A rename replaces
// its target at once, so no backup is lost while they move.
void ShiftBackups()
{
    // Only backups move: anything else under a backup's name stops the
    // regeneration before a file has moved.
    for (int k = 0; k < kSetupBackupsKept; ++k) {
        const QFileInfo backup(SetupBackupName(k));
        if ((backup.exists() || backup.isSymLink()) && (!backup.isFile() || backup.isSymLink()))
            throw plat::FileError(QStringLiteral("Cannot keep a backup in \"%1\": it is not a regular file")
                                      .arg(plat::NativeAbsolutePath(SetupBackupName(k))));
    }
    for (int k = kSetupBackupsKept - 2; k >= 0; --k) {
        const QByteArray from = QFile::encodeName(SetupBackupName(k));
        const QByteArray to = QFile::encodeName(SetupBackupName(k + 1));
        if (::rename(from.constData(), to.constData()) != 0 && errno != ENOENT)
            throw plat::FileError(QStringLiteral("Cannot rename file \"%1\" to \"%2\". %3")
                                      .arg(plat::NativeAbsolutePath(SetupBackupName(k)),
                                           plat::NativeAbsolutePath(SetupBackupName(k + 1)), qt_error_string(errno)));
    }
}

bool SameBytes(const QString& path, const QByteArray& bytes)
{
    try {
        return plat::ReadFileBytes(path) == bytes;
    } catch (const plat::FileError&) {
        return false;
    }
}

}  // namespace

QString SetupBackupName(int k)
{
    return k == 0 ? kSetupBackupName : kSetupBackupName + QLatin1Char('.') + QString::number(k);
}

void EnterDirectory(const QString& dir)
{
    if (!QDir::setCurrent(dir))
        throw plat::FileError(QStringLiteral("Cannot change to directory \"%1\"").arg(QDir::toNativeSeparators(dir)));
}

QString SetupFilePath(const QString& programDir)
{
    EnterDirectory(programDir);
    return plat::NativeAbsolutePath(kSetupFileName);
}

bool SetupFileExists(const QString& programDir)
{
    EnterDirectory(programDir);
    return QFileInfo::exists(kSetupFileName);
}

QStringList ReadSetupLines(const QString& programDir)
{
    EnterDirectory(programDir);
    return plat::LoadTextFile(kSetupFileName);
}

void WriteSetupLines(const QString& programDir, const QStringList& lines)
{
    EnterDirectory(programDir);
    plat::RemoveStaleTemporaries(kSetupFileName);
    plat::SaveTextFile(kSetupFileName, lines);
}

bool HasSetupHeader(const QStringList& lines)
{
    return !lines.isEmpty() && lines.first() == kSetupFileHeader;
}

QList<InstalledCourse> InstalledCourses(const QStringList& lines)
{
    QList<InstalledCourse> courses;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2)
        courses.append({lines[i], lines[i + 1]});
    return courses;
}

void RegenerateSetupFile(const QString& programDir)
{
    EnterDirectory(programDir);
    plat::RemoveStaleTemporaries(kSetupFileName);
    plat::RemoveStaleTemporaries(kSetupBackupName);
    // The old list is kept before it is replaced, so that the installed
    // courses of a damaged file can be recovered by hand. The backup is
    // complete on the disk before the older backups move and before the
    // list is replaced; when it cannot be written, nothing changes.
    const QByteArray old = QFileInfo::exists(kSetupFileName) ? plat::ReadFileBytes(kSetupFileName) : QByteArray();
    if (!old.isEmpty() && !SameBytes(kSetupBackupName, old))
        plat::WriteFileAtomically(kSetupBackupName, old, ShiftBackups);
    plat::SaveTextFile(kSetupFileName, {kSetupFileHeader});
}

bool IsPathInstalled(const QStringList& lines, const QString& absolutePath)
{
    for (const QString& line : lines)
        if (line.compare(absolutePath, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList WithCourseRemoved(const QStringList& lines, const QString& name)
{
    QStringList result = lines;
    for (qsizetype i = 1; i < result.size(); ++i) {
        if (result[i].compare(name, Qt::CaseInsensitive) == 0) {
            result.remove(i, std::min<qsizetype>(2, result.size() - i));
            break;
        }
    }
    return result;
}

}  // namespace course
