// The program directory at start-up.
//
// Started from a folder that holds "Setup.dat" (the build's program folder,
// or any folder prepared by hand), that folder is the program directory.
// Otherwise, when the executable lies in the bin folder of an install (its
// shared data at ../share/gps-kelvane), the program directory is the user's
// own data folder, $XDG_DATA_HOME/gps-kelvane (by default
// ~/.local/share/gps-kelvane): created at the first start with a "Setup.dat"
// that lists the installed courses and with the help texts, and brought up to
// date when another version or another installation starts. The user's
// course list is never replaced: an installation only appends the bundled
// courses never offered before. "Bundled.dat" there records the installation
// that last prepared the folder and every course offered, by file name and
// title, so that installing elsewhere or moving an install brings nothing
// back. Entries of an installation that is gone are pointed at the running
// one's copy of the same course.
// In every other case the working directory stays the program directory.
//
// The program's own settings (the GPS source) are in
// $XDG_CONFIG_HOME/gps-kelvane/gps-kelvane.conf, under the same name.
#pragma once

#include <QString>

namespace programdir {

// The name of the data folder, and the organisation and application name
// that place the settings file.
inline const QString kProgramName = QStringLiteral("gps-kelvane");
inline const QString kBundledFileName = QStringLiteral("Bundled.dat");
inline const QString kHelpFileNames[] = {QStringLiteral("help.txt"), QStringLiteral("readme.txt")};

// The shared data folder of an installed program whose executable lies in
// `executableDir`, or an empty text when there is none.
QString InstalledDataDir(const QString& executableDir);

// The user's program directory of an installed program, absolute:
// $XDG_DATA_HOME/gps-kelvane, or ~/.local/share/gps-kelvane when the
// variable is unset, empty or relative.
QString UserProgramDir();

// Creates the user's program directory or brings it up to date with the
// installed shared data in `dataDir` of program version `version`; does
// nothing when that installation prepared it last and its files are there.
// Throws plat::FileError (a folder that cannot be created names the system's
// reason); files are written atomically, so a failure leaves each file whole.
// "Setup.dat" is written before the help texts and the record, so a failure
// after it still leaves a usable folder.
void PrepareUserProgramDir(const QString& userDir, const QString& dataDir, const QString& version);

// Start-up: decides the program directory by the rule above, prepares it
// when it is the user's one, and makes it the current directory. Returns it.
// Throws plat::FileError.
QString EnterProgramDir(const QString& executableDir, const QString& version);

// The same for the running program; asks for its executable's folder only
// when the working directory holds no "Setup.dat".
QString EnterProgramDir(const QString& version);

// The program directory by the same rule, without creating, preparing or
// entering anything: for tools that only read its files (the race log).
QString FindProgramDir(const QString& executableDir);

// Settings of earlier versions were kept in `configDir`/Kelvane/GPS Kelvane.conf:
// when that file is there and the present one is not, its values are copied
// into `configDir`/gps-kelvane/gps-kelvane.conf. The old file is left.
void CarryOverOldSettings(const QString& configDir);
void CarryOverOldSettings();

}  // namespace programdir
