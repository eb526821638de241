#include "app/DisplayChoice.h"

#include <string_view>

namespace korimba {
namespace {

bool set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

DisplayChoice choose_display(const char* qpa_platform, const char* wayland_display, const char* x_display) {
    DisplayChoice choice;
    if (set(qpa_platform)) {
        // The user's choice holds; "wayland;xcb" and the like start with the one tried first.
        choice.on_wayland = std::string_view(qpa_platform).rfind("wayland", 0) == 0;
        return choice;
    }
    if (!set(wayland_display)) return choice;  // X11 (or nothing: the program says so later)
    if (set(x_display)) {
        choice.platform = "xcb";
    } else {
        choice.on_wayland = true;
    }
    return choice;
}

const char* wayland_stacking_note() {
    return "korimba: note: on Wayland the compositor decides which window stays on top; "
           "'常に手前に表示' may not keep the window above others.";
}

}  // namespace korimba
