#pragma once
// Bringing a window to the user: a window that opens because of something
// done in another program (a drop from a file manager) must still take the
// keyboard, or Return goes to that other program.

class QWidget;

namespace korimba {

/// How long the window manager may take to give a window the focus.
inline constexpr int kActivationGraceMs = 1000;

/// Raises the shown top-level `window` and asks for the keyboard focus (on X11
/// the window manager's _NET_ACTIVE_WINDOW request); when it is not active
/// kActivationGraceMs later, it demands attention instead.
void activate_or_alert(QWidget* window);

}  // namespace korimba
