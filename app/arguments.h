// The program's command line: --help and --version are answered on standard
// output without opening a window (and without a display); any other
// argument is left to Qt, which takes its own options and ignores the rest.
#pragma once

#include <optional>

namespace app {

// The exit status when the command line asked only for text (0, or 1 when
// standard output cannot be written); nothing when the window should open.
// Needs no application object; call it before one is made.
std::optional<int> AnswerCommandLine(int argc, char** argv);

}  // namespace app
