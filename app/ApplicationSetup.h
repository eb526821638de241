#pragma once
// What a process that shows Korimba's windows sets up before the first one:
// the program's names and icon, the Gothic face, Qt's own texts in Japanese,
// and an end that the exit sequence makes rather than the last window.

namespace korimba {

/// Sets up the running QApplication.
void set_up_application();

}  // namespace korimba
