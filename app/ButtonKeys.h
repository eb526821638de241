#pragma once
// Keys on the dialogs' push buttons as the windows were designed: Enter and
// Space press the button that has the focus, and that button, and only it, is
// drawn as the one Enter presses (as Windows draws a focused push button).
// No button is pressed by an Enter elsewhere in the dialog.

class QWidget;

namespace korimba {

/// Gives every push button in `dialog` (created by now) that behaviour.
void press_focused_button_on_enter(QWidget* dialog);

}  // namespace korimba
