#pragma once
// Which window system the window runs on. Staying on top is the window's
// purpose, and a Wayland compositor ignores the request: where an X server is
// reachable as well (XWayland), the window runs there, unless the user's
// QT_QPA_PLATFORM chose otherwise. On Wayland alone it says once that the
// compositor decides the stacking.

#include <string>

namespace korimba {

struct DisplayChoice {
    std::string platform;       ///< the Qt platform to ask for; empty: leave Qt's choice
    bool on_wayland = false;    ///< the window will run on Wayland: tell the user about the stacking
};

/// From the values of QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (nullptr: unset).
DisplayChoice choose_display(const char* qpa_platform, const char* wayland_display, const char* x_display);

/// What is said on stderr when the window runs on Wayland.
const char* wayland_stacking_note();

}  // namespace korimba
