/*
 * Sorts the window program's arguments into paths and its own options, and holds the matching help
 * text. read_start_arguments() makes the decision in one pass, and asks_for_help_or_version() runs
 * the same pass, so the two cannot disagree.
 */
#include "core/windowing/StartArguments.h"

#include "core/text/Printable.h"

namespace korimba {

// The first option other than "--" decides and ends the reading: "-h --version" gives Help, and
// "-x -h" gives BadUsage.
StartArguments read_start_arguments(const std::vector<std::string>& args) {
    StartArguments start;
    bool options_end = false;
    for (const std::string& arg : args) {
        // The size test makes both "-" and an empty argument a path, and guards the look at
        // arg[0].
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            start.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
        } else if (arg == "-h" || arg == "--help") {
            start.action = StartArguments::Action::Help;
            return start;
        } else if (arg == "--version") {
            start.action = StartArguments::Action::Version;
            return start;
        } else {
            // Handed over, it would be searched as a path that does not exist.
            start.action = StartArguments::Action::BadUsage;
            // printable() turns line breaks and other control characters into "?", which keeps the
            // error on one line.
            start.error = "unknown option '" + printable(arg) + "'";
            return start;
        }
    }
    return start;
}

bool asks_for_help_or_version(const std::vector<std::string>& args) {
    const StartArguments start = read_start_arguments(args);
    return start.action == StartArguments::Action::Help || start.action == StartArguments::Action::Version;
}

// The exit statuses are written out in the text, so they must be kept in step with kBadUsageStatus
// and kNoDisplayStatus by hand. The Qt text ends in a line break, the Windows one does not.
std::string window_help_text(WindowProgram program) {
    const bool qt = program == WindowProgram::Qt;
    std::string text = qt ? "Usage: korimba [QT-OPTION]... [--] [PATH]...\n" : "Usage: korimba [--] [PATH]...\n";
    text +=
        "Open Korimba's window: files and folders dropped on it, or given as PATHs,\n"
        "become an M3U playlist (or an HTML list). A later start hands its PATHs to the\n"
        "running window; one without PATHs brings the window back.\n"
        "\n"
        "  -h, --help     show this help\n"
        "      --version  show the version\n"
        "  --             every later argument is a PATH, even one starting with \"-\"\n"
        "\n";
    if (qt)
        text +=
            "Qt's own options, such as -platform wayland or -platform xcb, come first.\n"
            "Without a display, korimba-cli makes the playlist.\n"
            "Exit status: 0 done; 1 a running Korimba did not take the PATHs in; 2 bad\n"
            "usage; 3 no display to open the window on.\n";
    else
        text +=
            "korimba-cli.exe makes the playlist from a command prompt.\n"
            "Exit status: 0 done; 1 a running Korimba did not take the PATHs in; 2 bad usage.";
    return text;
}

}  // namespace korimba
