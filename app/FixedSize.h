#pragma once
// Windows of one fixed size stay so, whatever the window system asks. Their
// flags offer no maximise button, but on Wayland Qt's own title bar draws one
// all the same, and a compositor may maximise or go full screen by itself:
// a fixed-size window that acknowledges such a state without taking its
// size is a protocol error, which ends the program. So the compositor's size
// is taken for that moment, the state is undone at once, and the fixed size
// comes back with the compositor's next, ordinary size.

class QWidget;

namespace korimba {

/// Keeps `window` (a top-level widget with its fixed size set) at that size.
void keep_fixed_size(QWidget* window);

}  // namespace korimba
