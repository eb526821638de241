#pragma once
// The add-files question "ファイルを追加しますか？": modeless and always on top,
// with no close box; "いいえ" has the focus when it opens, and Esc does
// nothing, as none of its answers. It only reports the answer: the session
// acts on its lists and then has it dismissed.

#include <windows.h>

#include <functional>

#include "core/session/Session.h"
#include "winapp/ModelessDialog.h"

namespace korimba::winapp {

class AddFilesQuestion : private ModelessDialog {
public:
    /// The control ids, in tab order.
    enum Control : int { kNoButton = 101, kYesButton, kCancelButton, kQuestionLabel };

    /// `answered` hears each pressed button.
    explicit AddFilesQuestion(std::function<void(AddFilesAnswer)> answered);
    ~AddFilesQuestion() override;

    /// Creates the window centred on the monitor of `over` (the primary one
    /// when null) when it is closed; brings the open one forward.
    void show_centred(HWND over);
    /// Destroys the window (nothing happens while it is closed).
    void dismiss();
    /// The window; null while it is closed.
    HWND window() const { return ModelessDialog::window(); }

    using ModelessDialog::lay_out;

    /// The question's window as it is made.
    static DialogDesign design();

private:
    void on_click(int id) override;
    void on_close_request() override;

    std::function<void(AddFilesAnswer)> answered_;
    bool shown_before_owner_ = false;  // made while its owner was still hidden
};

}  // namespace korimba::winapp
