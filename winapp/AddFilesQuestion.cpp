#include "winapp/AddFilesQuestion.h"

#include <shellapi.h>

#include "winapp/Layout.h"

namespace korimba::winapp {

namespace {

bool under_wine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

DialogDesign AddFilesQuestion::design() {
    DialogDesign design;
    design.caption = L"ファイル追加確認";
    design.style = WS_POPUP | WS_CAPTION;  // a fixed single border, no control box
    design.width = 3720;
    design.height = 930;
    // Left to right the buttons read はい, いいえ, キャンセル, but いいえ comes
    // first in the tab order.
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    design.controls = {
        {kNoButton, L"BUTTON", L"いいえ", button | WS_GROUP, 1320, 480, 1095, 375},
        {kYesButton, L"BUTTON", L"はい", button, 120, 480, 1095, 375},
        {kCancelButton, L"BUTTON", L"キャンセル", button, 2520, 480, 1095, 375},
        {kQuestionLabel, L"STATIC", L"ファイルを追加しますか？", SS_LEFT | SS_NOPREFIX, 840, 120, 2295, 255},
    };
    return design;
}

AddFilesQuestion::AddFilesQuestion(std::function<void(AddFilesAnswer)> answered) : answered_(std::move(answered)) {}

AddFilesQuestion::~AddFilesQuestion() { destroy(); }

void AddFilesQuestion::show_centred(HWND over) {
    if (window() == nullptr) {
        // Under Wine an owned window is mapped as the owner's transient, and
        // a window manager that prevents focus stealing (openbox) leaves it
        // inactive when the owner is not the focused window, as after a drag
        // from a file manager: the user's Return then goes to the file
        // manager. Mapped on its own, it is focused; the owner, which the
        // drops on it and the stacking need, is set once it is shown. On
        // Windows it is owned from the start (an unowned window would get a
        // taskbar button).
        const bool owner_after_showing = over != nullptr && under_wine();
        if (!create(owner_after_showing ? nullptr : over, design())) return;
        // It opens over the main window: what is dropped on it joins the collection it asks about.
        DragAcceptFiles(window(), TRUE);
        centre_on_monitor(window(), over);
        ShowWindow(window(), SW_SHOW);
        if (owner_after_showing) SetWindowLongPtrW(window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(over));
        focus(kNoButton);
        shown_before_owner_ = over != nullptr && !IsWindowVisible(over);
    } else if (shown_before_owner_ && IsWindowVisible(over)) {
        // A command line asks before the main window is first shown. Shown
        // again now that its owner is visible: a window manager keeps it above
        // the owner only if it was mapped while the owner was.
        shown_before_owner_ = false;
        ShowWindow(window(), SW_HIDE);
        ShowWindow(window(), SW_SHOW);
    }
    bring_to_front();
}

void AddFilesQuestion::dismiss() { destroy(); }

void AddFilesQuestion::on_click(int id) {
    AddFilesAnswer answer = AddFilesAnswer::No;
    switch (id) {
    case kYesButton: answer = AddFilesAnswer::Yes; break;
    case kNoButton: answer = AddFilesAnswer::No; break;
    case kCancelButton: answer = AddFilesAnswer::Cancel; break;
    default: return;
    }
    // The session acts on the answer and then dismisses this window; the
    // automatic quit may even end the program inside this call.
    if (answered_) answered_(answer);
}

// Closing it otherwise would leave a collection the user thinks is gone, to
// be written with the next drop.
void AddFilesQuestion::on_close_request() {}

}  // namespace korimba::winapp
