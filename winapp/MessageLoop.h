#pragma once
// The program's message loop. Messages for a top-level window of the program
// other than the main window (the question, the options dialog, the about box)
// go through IsDialogMessageW first, so that they get Tab, Enter on the
// focused button, Space and Esc as dialogs do.

#include <windows.h>

#include <functional>

namespace korimba::winapp {

/// The main window, whose messages never go to the dialog manager.
void set_main_window(HWND window);

/// Dispatches one message the way the program's loop does.
void dispatch_message(MSG& message);

/// The program's loop, until WM_QUIT; returns its exit code.
int run_message_loop();

/// Dispatches messages until `done()` says so (asked after each message).
/// False when WM_QUIT came first: it is posted again for the outer loop.
bool run_messages_until(const std::function<bool()>& done);

/// Dispatches the messages that are waiting, and returns. False when WM_QUIT
/// was among them: it is posted again for the outer loop.
bool run_waiting_messages();

}  // namespace korimba::winapp
