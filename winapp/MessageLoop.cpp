/*
 * Takes messages off the calling thread's queue until quit, until a condition holds, or until none
 * is waiting. All three loops pass them to dispatch_message, so dialog keys work in nested loops
 * too. The stored main window handle keeps that window off the dialog route.
 */
#include "winapp/MessageLoop.h"

namespace korimba::winapp {
namespace {

HWND main_window = nullptr;

// A dialog window: a top-level window of this thread, but not the main one.
HWND dialog_root(HWND window) {
    if (window == nullptr) return nullptr;
    // GA_ROOT climbs parents but not owners, so a control leads to its dialog and no further.
    HWND root = ::GetAncestor(window, GA_ROOT);
    if (root == nullptr || root == main_window) return nullptr;
    if (::GetWindowThreadProcessId(root, nullptr) != ::GetCurrentThreadId()) return nullptr;
    return root;
}

}  // namespace

void set_main_window(HWND window) { main_window = window; }

void dispatch_message(MSG& message) {
    if (HWND root = dialog_root(message.hwnd); root != nullptr && ::IsDialogMessageW(root, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

int run_message_loop() {
    MSG message{};
    while (true) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        dispatch_message(message);
    }
}

bool run_messages_until(const std::function<bool()>& done) {
    MSG message{};
    // Tested only between messages: a change that brings no message is noticed after the next one.
    while (!done()) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW has already removed WM_QUIT, so without a new one the outer loop would keep
        // waiting.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (got == -1) return false;
        dispatch_message(message);
    }
    return true;
}

bool run_waiting_messages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        dispatch_message(message);
    }
    return true;
}

}  // namespace korimba::winapp
