/*
 * Builds the window's help text and its no-display error line; a non-empty reason goes through
 * printable() and stands in brackets before the closing hint.
 */
#include "app/StartArguments.h"

#include "core/text/Printable.h"

namespace korimba {

std::string help_text() { return window_help_text(WindowProgram::Qt); }

std::string no_display_message(const std::string& reason) {
    std::string text =
        "korimba: no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY reaches a "
        "running window system";
    if (!reason.empty()) text += " (" + printable(reason) + ")";
    return text + ". korimba-cli makes the playlist without one.";
}

}  // namespace korimba
