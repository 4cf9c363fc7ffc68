// The program directory at start-up.
//
// Started from a folder that holds "Setup.dat" (the build's program folder,
// or any folder prepared by hand), that folder is the program directory.
// Otherwise, when the executable lies in the bin folder of an install (its
// shared data at ../share/gps-kelvane), the program directory is the user's
// own data folder, $XDG_DATA_HOME/gps-kelvane (by default
// ~/.local/share/gps-kelvane): created at the first start with a "Setup.dat"
// that lists the installed courses and with the help texts, and brought up to
// date when another version is installed. The user's course list is never
// replaced: a new version only appends the courses it bundles that were never
// offered before. "Bundled.dat" there records the installation that last
// prepared the folder and every course it offered.
// In every other case the working directory stays the program directory.
#pragma once

#include <QString>

namespace install {

inline const QString kBundledFileName = QStringLiteral("Bundled.dat");
inline const QString kHelpFileNames[] = {QStringLiteral("help.txt"), QStringLiteral("readme.txt")};

// The shared data folder of an installed program whose executable lies in
// `executableDir`, or an empty text when there is none.
QString InstalledDataDir(const QString& executableDir);

// The user's program directory of an installed program.
QString UserProgramDir();

// Creates the user's program directory or brings it up to date with the
// installed shared data in `dataDir` of program version `version`; does
// nothing when that installation prepared it last and its files are there.
// Throws plat::FileError; files are written atomically, so a failure leaves
// each file whole.
void PrepareUserProgramDir(const QString& userDir, const QString& dataDir, const QString& version);

// Start-up: decides the program directory by the rule above, prepares it
// when it is the user's one, and makes it the current directory. Returns it.
// Throws plat::FileError.
QString EnterProgramDir(const QString& executableDir, const QString& version);

// The same for the running program; asks for its executable's folder only
// when the working directory holds no "Setup.dat".
QString EnterProgramDir(const QString& version);

}  // namespace install
