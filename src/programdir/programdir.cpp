#include "programdir/programdir.h"

#include "course/setupfile.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "programdir/layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace programdir {

namespace {

const QString kRecordHeader = QStringLiteral("[Offered bundled courses]");

bool IsFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool IsDirectory(const QByteArray& name)
{
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the absolute folder `dir` and its missing parents. A failure names
// the folder and the system's reason: a file or a dangling link in the way,
// a link loop, no permission.
void MakeDirectory(const QString& dir)
{
    QString path;
    for (const QString& part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (IsDirectory(name) || ::mkdir(name.constData(), 0777) == 0)
            continue;
        int error = errno;
        if (error == EEXIST) {
            // Something is there: a folder another start made meanwhile, or
            // what stat says it is.
            struct stat info {};
            if (::stat(name.constData(), &info) != 0)
                error = errno;
            else if (S_ISDIR(info.st_mode))
                continue;
            else
                error = ENOTDIR;
        }
        QString reason = qt_error_string(error);
        if (path != dir)
            reason = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
        throw plat::FileError(
            QStringLiteral("Cannot create directory \"%1\". %2").arg(QDir::toNativeSeparators(dir), reason));
    }
}

struct BundledCourse {
    QString file;   // file name, e.g. "trapezoid.crs"
    QString title;  // the file's first line
    QString path;   // absolute, native separators
};

QString FirstLine(const QString& path)
{
    const QStringList lines = plat::LoadTextFile(path);
    return lines.isEmpty() ? QString() : lines.first();
}

// The bundled course files in the order of their file names.
QList<BundledCourse> BundledCourses(const QString& dataDir)
{
    const QDir courses(dataDir + QStringLiteral("/courses"));
    QList<BundledCourse> bundled;
    for (const QString& name : courses.entryList({QStringLiteral("*.crs")}, QDir::Files, QDir::Name)) {
        const QString path = QDir::toNativeSeparators(courses.absoluteFilePath(name));
        bundled.append({name, FirstLine(path), path});
    }
    return bundled;
}

// What "Bundled.dat" says: the installation that prepared the folder last
// and every bundled course offered so far, by file name and title. The file
// is kRecordHeader, the version, the data folder, then a file name and a
// title line per course. An older form without the header lists absolute
// paths after the version and the data folder; only their file names count.
struct Record {
    bool readable = true;
    QString version;
    QString dataDir;
    QStringList files;
    QStringList titles;

    bool Offered(const BundledCourse& course) const
    {
        return !readable || files.contains(course.file, Qt::CaseInsensitive) ||
               (!course.title.isEmpty() && titles.contains(course.title));
    }

    void Add(const QString& file, const QString& title)
    {
        if (files.contains(file, Qt::CaseInsensitive))
            return;
        files.append(file);
        titles.append(title);
    }

    QStringList Lines() const
    {
        QStringList lines{kRecordHeader, version, dataDir};
        for (qsizetype i = 0; i < files.size(); ++i)
            lines << files[i] << titles[i];
        return lines;
    }
};

// A missing record is an empty one. One that cannot be read (a folder, a
// file too large) counts as having offered every course: a lost record must
// never bring back what the user removed.
Record ReadRecord(const QString& path)
{
    Record record;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return record;
    QStringList lines;
    try {
        lines = plat::LoadTextFile(path);
    } catch (const plat::FileError&) {
        record.readable = false;
        return record;
    }
    const bool current = !lines.isEmpty() && lines.first() == kRecordHeader;
    if (current)
        lines.removeFirst();
    record.version = lines.value(0);
    record.dataDir = lines.value(1);
    if (current) {
        for (qsizetype i = 2; i + 1 < lines.size(); i += 2)
            record.Add(lines[i], lines[i + 1]);
    } else {
        for (qsizetype i = 2; i < lines.size(); ++i)
            record.Add(QFileInfo(lines[i]).fileName(), QString());
    }
    return record;
}

void WriteRecord(const QString& path, const Record& record)
{
    // A folder in its place (left by hand) goes when it is empty; anything
    // else in the way is reported by the writer.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir().rmdir(path);
    plat::SaveTextFile(path, record.Lines());
}

// True when the list has the course: the same path (ignoring case), or an
// entry of the same file name and title from another installation.
bool IsInstalled(const QStringList& lines, const BundledCourse& course)
{
    if (course::IsPathInstalled(lines, course.path))
        return true;
    for (const course::InstalledCourse& entry : course::InstalledCourses(lines)) {
        if (entry.name == course.title &&
            QFileInfo(entry.path).fileName().compare(course.file, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Entries of a bundled course of an installation that is gone (its file is
// missing from a course library of the same shape) are pointed at this
// installation's copy, when it has the same file name and title. Returns
// whether a line changed.
bool RepointMissingCourses(QStringList& lines, const QString& dataDir)
{
    const QString libraryName = QFileInfo(dataDir).fileName();
    bool changed = false;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
        const QFileInfo old(lines[i + 1]);
        if (!old.isAbsolute() || old.exists() || old.isSymLink())
            continue;
        const QFileInfo library(old.path());
        if (library.fileName() != QLatin1String("courses") || QFileInfo(library.path()).fileName() != libraryName)
            continue;
        const QString here = dataDir + QStringLiteral("/courses/") + old.fileName();
        if (!IsFile(here))
            continue;
        try {
            if (FirstLine(here) != lines[i])
                continue;
        } catch (const plat::FileError&) {
            continue;
        }
        lines[i + 1] = QDir::toNativeSeparators(QFileInfo(here).absoluteFilePath());
        changed = true;
    }
    return changed;
}

}  // namespace

QString InstalledDataDir(const QString& executableDir)
{
    const QString dir = QDir::cleanPath(executableDir + QLatin1Char('/') + QLatin1String(kDataFromBin));
    return QFileInfo(dir + QStringLiteral("/courses")).isDir() ? dir : QString();
}

QString UserProgramDir()
{
    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(QDir(base).absoluteFilePath(kProgramName));
}

void PrepareUserProgramDir(const QString& userDir, const QString& dataDir, const QString& version)
{
    MakeDirectory(userDir);
    const QDir dir(userDir);
    const QString recordPath = dir.filePath(kBundledFileName);
    Record record = ReadRecord(recordPath);
    const bool sameInstall = record.readable && record.version == version && record.dataDir == dataDir;
    const bool hasSetup = IsFile(dir.filePath(course::kSetupFileName));
    bool complete = hasSetup;
    for (const QString& name : kHelpFileNames)
        complete = complete && IsFile(dir.filePath(name));

    QStringList lines{course::kSetupFileHeader};
    if (hasSetup) {
        try {
            lines = course::ReadSetupLines(userDir);
        } catch (const plat::FileError&) {
            // Nothing to bring up to date: the program's own reading reports it.
            if (sameInstall && complete)
                return;
            throw;
        }
    }
    // A file with a wrong first line is left for the program's own check at
    // its first activation, which keeps a copy of it; its courses count as
    // not offered yet, so the next start offers them to the new list.
    const bool goodList = course::HasSetupHeader(lines);
    bool changed = !hasSetup;
    if (goodList)
        changed = RepointMissingCourses(lines, dataDir) || changed;
    if (sameInstall && complete) {
        if (changed)
            course::WriteSetupLines(userDir, lines);
        return;
    }

    // A course offered before stays as the user left it: removed ones do not
    // come back. A list that is missing starts again from every bundled course.
    const QList<BundledCourse> bundled = BundledCourses(dataDir);
    if (goodList) {
        for (const BundledCourse& course : bundled) {
            if ((hasSetup && record.Offered(course)) || IsInstalled(lines, course))
                continue;
            lines << course.title << course.path;
            changed = true;
        }
        if (changed)
            course::WriteSetupLines(userDir, lines);
    }

    for (const QString& name : kHelpFileNames) {
        const QString source = dataDir + QLatin1Char('/') + name;
        const QString target = dir.filePath(name);
        // An install into ~/.local has its shared data in this very folder.
        if (IsFile(source) && QFileInfo(source).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
            plat::SaveTextFile(target, plat::LoadTextFile(source));
    }
    if (!goodList)
        return;

    record.readable = true;
    record.version = version;
    record.dataDir = dataDir;
    for (const BundledCourse& course : bundled)
        record.Add(course.file, course.title);
    WriteRecord(recordPath, record);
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

QString FindProgramDir(const QString& executableDir)
{
    if (IsFile(course::kSetupFileName) || InstalledDataDir(executableDir).isEmpty())
        return QDir::currentPath();
    return UserProgramDir();
}

void CarryOverOldSettings(const QString& configDir)
{
    const QString settingsPath =
        configDir + QLatin1Char('/') + kProgramName + QLatin1Char('/') + kProgramName + QStringLiteral(".conf");
    const QString oldPath = configDir + QStringLiteral("/Kelvane/GPS Kelvane.conf");
    if (QFileInfo::exists(settingsPath) || !IsFile(oldPath))
        return;
    const QSettings old(oldPath, QSettings::IniFormat);
    QSettings settings(settingsPath, QSettings::IniFormat);
    for (const QString& key : old.allKeys())
        settings.setValue(key, old.value(key));
}

void CarryOverOldSettings()
{
    CarryOverOldSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

}  // namespace programdir
