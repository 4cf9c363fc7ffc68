// The program's command line: --help and --version are answered on standard
// output without opening a window (and without a display); a set-up file
// (an argument ending in ".kvset" that is not an option) is opened in the
// window; any other argument is left to Qt, which takes its own options and
// ignores the rest.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// The exit status when the command line asked only for text (0, or 1 when
// standard output cannot be written); nothing when the window should open.
// Needs no application object; call it before one is made.
std::optional<int> AnswerCommandLine(int argc, char** argv);

// The set-up file to open at start, as an absolute path (from the working
// directory at start); empty when there is none. `arguments` are the
// application's, with Qt's own options already taken out.
QString SetupFileArgument(const QStringList& arguments);

}  // namespace app
