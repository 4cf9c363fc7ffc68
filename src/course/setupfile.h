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
// Where a regenerated file's old content is kept: the newest backup in
// "Setup.dat.bak", older ones in "Setup.dat.bak.1" to "Setup.dat.bak.4".
inline const QString kSetupBackupName = QStringLiteral("Setup.dat.bak");
inline constexpr int kSetupBackupsKept = 5;

// Name of the k-th newest backup (k from 0).
QString SetupBackupName(int k);

struct InstalledCourse {
    QString name;
    QString path;
};

// Makes `dir` the current directory; throws plat::FileError when it cannot.
void EnterDirectory(const QString& dir);

// Absolute path of "Setup.dat" in the program directory.
QString SetupFilePath(const QString& programDir);

// Enters the program directory and tells whether anything named "Setup.dat"
// is there (a directory of that name counts: reading it says what it is).
bool SetupFileExists(const QString& programDir);

// Enters the program directory and reads "Setup.dat"; throws plat::FileError.
QStringList ReadSetupLines(const QString& programDir);

// Enters the program directory and writes "Setup.dat" atomically, removing
// the temporary files a killed earlier write left; throws plat::FileError,
// and the old file is then unchanged.
void WriteSetupLines(const QString& programDir, const QStringList& lines);

// True when the first line is exactly the header (case and blanks counting).
bool HasSetupHeader(const QStringList& lines);

// The name/path pairs from line 1 on; a last name without a path is ignored.
QList<InstalledCourse> InstalledCourses(const QStringList& lines);

// Replaces the file by the header line alone. Its old content is first
// written whole as the newest backup, the earlier backups moving one place
// down (the oldest of kSetupBackupsKept goes); an empty old file or one equal
// to the newest backup makes no new backup. Throws plat::FileError; when the
// backup cannot be made, nothing is replaced.
void RegenerateSetupFile(const QString& programDir);

// True when any line (header and names included) equals the path, ignoring case.
bool IsPathInstalled(const QStringList& lines, const QString& absolutePath);

// The lines with the first line from line 1 on that equals `name` (ignoring
// case) and the line after it removed; unchanged when none matches.
QStringList WithCourseRemoved(const QStringList& lines, const QString& name);

}  // namespace course
