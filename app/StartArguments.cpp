/*
 * Builds the two fixed texts of the command line: the usage text, which ends in its own newline
 * because it is printed with fputs, and the missing-display line, which has none because the
 * caller's format adds it.
 */
#include "app/StartArguments.h"

#include "core/text/Printable.h"

namespace korimba {

std::string help_text() {
    return "Usage: korimba [QT-OPTION]... [--] [PATH]...\n"
           "Open Korimba's window: files and folders dropped on it, or given as PATHs,\n"
           "become an M3U playlist (or an HTML list). A later start hands its PATHs to the\n"
           "running window.\n"
           "\n"
           "  -h, --help     show this help\n"
           "      --version  show the version\n"
           "  --             every later argument is a PATH, even one starting with \"-\"\n"
           "\n"
           "Qt's own options, such as -platform wayland or -platform xcb, come first.\n"
           "Without a display, korimba-cli makes the playlist.\n"
           "Exit status: 0 done; 1 a running Korimba did not take the PATHs in; 2 bad\n"
           "usage; 3 no display to open the window on.\n";
}

std::string no_display_message(const std::string& reason) {
    std::string text =
        "korimba: no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY reaches a "
        "running window system";
    // An empty reason leaves out the parentheses too, so the sentence still reads whole. Otherwise
    // the reason passes through printable() before it is joined to the line for standard error.
    if (!reason.empty()) text += " (" + printable(reason) + ")";
    return text + ". korimba-cli makes the playlist without one.";
}

}  // namespace korimba
