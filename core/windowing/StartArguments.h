#pragma once
// What the window program's own command line asks for, besides the paths
// (the Qt window takes Qt's own options out first): the paths, and the few
// options of the program itself, read alike by both windows.

#include <string>
#include <vector>

namespace korimba {

/// What a start does.
struct StartArguments {
    enum class Action {
        Run,       ///< the window (or the hand-over) with `paths`
        Help,      ///< print help_text() and end, 0
        Version,   ///< print the version and end, 0
        BadUsage,  ///< print `error` and end, 2: never handed over as a path
    };
    Action action = Action::Run;
    std::vector<std::string> paths;  ///< the paths, in order
    std::string error;               ///< what was wrong (BadUsage), one line
};

/// The exit status of a start without a display to open the window on.
inline constexpr int kNoDisplayStatus = 3;
/// The exit status of a bad command line.
inline constexpr int kBadUsageStatus = 2;

/// Reads `args` (the arguments after the program's name): "-h"/"--help" and
/// "--version" ask for themselves, "--" makes every later argument a path, a
/// lone "-" is a path, and any other argument that starts with "-" is an
/// unknown option.
StartArguments read_start_arguments(const std::vector<std::string>& args);

/// Which window program a help text is for.
enum class WindowProgram {
    Qt,       ///< korimba, the Qt window: Qt's own options, and a display to find
    Windows,  ///< korimba.exe: a message box, no console
};

/// The window program's --help text, the same for both but for what only one has.
std::string window_help_text(WindowProgram program);

/// True when `args` ask for the help or the version before any "--": answered
/// before the window system is even looked for.
bool asks_for_help_or_version(const std::vector<std::string>& args);

}  // namespace korimba
