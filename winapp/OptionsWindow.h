#pragma once
// The options dialog's window. It shows the session's OptionsModel and renders
// it again after every change; clicks go to the model, which runs the
// reactions, and OK and the browse button to the session. It never decides
// anything itself. The window exists only while the model is shown.

#include <windows.h>

#include <functional>

#include "core/session/Session.h"
#include "winapp/ModelessDialog.h"

namespace korimba::winapp {

class OptionsWindow : private ModelessDialog {
public:
    /// The control ids, in tab order.
    enum Control : int {
        kOkButton = 201,
        kCancelButton,
        kSettingsFrame,
        kSavePlaceBox,
        kPathField,
        kBrowseButton,
        kQuitBox,
        kSkipQuestionBox,
        kFormatFrame,
        kPlaylistOption,
        kHtmlOption,
    };
    /// Moves the window to where it opens, before it is first shown.
    using Placer = std::function<void(HWND window)>;

    /// The window of `session`'s options model; the session must outlive it.
    /// Without a placer it opens centred on the monitor of its owner.
    explicit OptionsWindow(Session& session, Placer place = {});
    ~OptionsWindow() override;

    /// The window it is owned by (the main window), for the windows made from now on.
    void set_owner(HWND owner) { owner_ = owner; }
    /// Follows the model: creates and shows the window, brings its controls
    /// in line with the model, or destroys it once the model is closed.
    void render();
    /// Raises the open window and gives it the keyboard.
    void bring_forward();
    /// The window; null while it is closed.
    HWND window() const { return ModelessDialog::window(); }

    using ModelessDialog::lay_out;

    /// The dialog's window as it is made.
    static DialogDesign design();

private:
    void on_click(int id) override;
    void on_close_request() override;
    HBRUSH static_colour(HDC dc, HWND control) override;
    void check(int id, bool on) const;

    Session& session_;
    Placer place_;
    HWND owner_ = nullptr;
};

}  // namespace korimba::winapp
