// "Setup.dat": the installed course types, in the program directory.
// Line 0 is exactly "[SetupFile. DO NOT EDIT]"; then a name line and a path
// line per course, in the order of installation. Every access first makes
// the program directory the current directory and names the file without a
// directory. The file is always written whole and atomically.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace course {

inline const QString kSetupFileName = QStringLiteral("Setup.dat");
inline const QString kSetupFileHeader = QStringLiteral("[SetupFile. DO NOT EDIT]");
// Where a regenerated file's old content is kept.
inline const QString kSetupBackupName = QStringLiteral("Setup.dat.bak");

struct InstalledCourse {
    QString name;
    QString path;
};

// Makes `dir` the current directory; throws plat::FileError when it cannot.
void EnterDirectory(const QString& dir);

// Absolute path of "Setup.dat" in the program directory.
QString SetupFilePath(const QString& programDir);

// Enters the program directory and tells whether "Setup.dat" exists there.
bool SetupFileExists(const QString& programDir);

// Enters the program directory and reads "Setup.dat"; throws plat::FileError.
QStringList ReadSetupLines(const QString& programDir);

// Enters the program directory and writes "Setup.dat" atomically; throws plat::FileError.
void WriteSetupLines(const QString& programDir, const QStringList& lines);

// True when the first line is exactly the header (case and blanks counting).
bool HasSetupHeader(const QStringList& lines);

// The name/path pairs from line 1 on; a last name without a path is ignored.
QList<InstalledCourse> InstalledCourses(const QStringList& lines);

// Replaces the file by the header line alone, keeping the old content in
// "Setup.dat.bak" first. Throws plat::FileError.
void RegenerateSetupFile(const QString& programDir);

// True when any line (header and names included) equals the path, ignoring case.
bool IsPathInstalled(const QStringList& lines, const QString& absolutePath);

// The lines with the first line from line 1 on that equals `name` (ignoring
// case) and the line after it removed; unchanged when none matches.
QStringList WithCourseRemoved(const QStringList& lines, const QString& name);

}  // namespace course
