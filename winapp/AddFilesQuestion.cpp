#include "winapp/AddFilesQuestion.h"

#include "winapp/Layout.h"

namespace korimba::winapp {

DialogSpec AddFilesQuestion::spec() {
    DialogSpec spec;
    spec.caption = L"ファイル追加確認";
    spec.style = WS_POPUP | WS_CAPTION;  // a fixed single border, no control box
    spec.width = 3720;
    spec.height = 930;
    // Left to right the buttons read はい, いいえ, キャンセル, but いいえ comes
    // first in the tab order.
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    spec.controls = {
        {kNoButton, L"BUTTON", L"いいえ", button | WS_GROUP, 1320, 480, 1095, 375},
        {kYesButton, L"BUTTON", L"はい", button, 120, 480, 1095, 375},
        {kCancelButton, L"BUTTON", L"キャンセル", button, 2520, 480, 1095, 375},
        {kQuestionLabel, L"STATIC", L"ファイルを追加しますか？", SS_LEFT | SS_NOPREFIX, 840, 120, 2295, 255},
    };
    return spec;
}

AddFilesQuestion::AddFilesQuestion(std::function<void(AddFilesAnswer)> answered) : answered_(std::move(answered)) {}

AddFilesQuestion::~AddFilesQuestion() { destroy(); }

void AddFilesQuestion::show_centred(HWND over) {
    if (window() == nullptr) {
        if (!create(over, spec())) return;
        centre_on_monitor(window(), over);
        ShowWindow(window(), SW_SHOW);
        focus(kNoButton);
    } else {
        ShowWindow(window(), SW_SHOWNORMAL);
    }
    SetForegroundWindow(window());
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
