#include "course/setupfile.h"

#include "platform/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace course {

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// Copies the file's bytes unchanged to `target`, atomically.
void CopyFileAtomically(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw plat::FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(Native(source), in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw plat::FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(Native(source), in.errorString()));

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw plat::FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(Native(target), out.errorString()));
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        throw plat::FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(Native(target), why));
    }
    if (!out.commit())
        throw plat::FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(Native(target), out.errorString()));
}

}  // namespace

void EnterDirectory(const QString& dir)
{
    if (!QDir::setCurrent(dir))
        throw plat::FileError(QStringLiteral("Cannot change to directory \"%1\"").arg(QDir::toNativeSeparators(dir)));
}

QString SetupFilePath(const QString& programDir)
{
    EnterDirectory(programDir);
    return Native(kSetupFileName);
}

bool SetupFileExists(const QString& programDir)
{
    EnterDirectory(programDir);
    return QFileInfo(kSetupFileName).isFile();
}

QStringList ReadSetupLines(const QString& programDir)
{
    EnterDirectory(programDir);
    return plat::LoadTextFile(kSetupFileName);
}

void WriteSetupLines(const QString& programDir, const QStringList& lines)
{
    EnterDirectory(programDir);
    plat::SaveTextFile(kSetupFileName, lines);
}

bool HasSetupHeader(const QStringList& lines) { return !lines.isEmpty() && lines.first() == kSetupFileHeader; }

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
    // The old list is kept before it is replaced, so that the installed
    // courses of a damaged file can be recovered by hand.
    if (QFileInfo::exists(kSetupFileName))
        CopyFileAtomically(kSetupFileName, kSetupBackupName);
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
