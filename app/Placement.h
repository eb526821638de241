#pragma once
// Where the windows open.

class QWidget;

namespace korimba {

/// Moves the top-level `window` to the centre of the screen that `over` is on
/// (the primary screen when `over` is null or not placed yet).
void centre_on_screen(QWidget* window, const QWidget* over);

}  // namespace korimba
