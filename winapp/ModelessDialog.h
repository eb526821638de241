#pragma once
// What the three dialogs (the add-files question, the options dialog and the
// about box) share: a modeless dialog box made in memory, always on top, whose
// client area and controls are given in twips and laid out again for any DPI.
// The message loop hands their messages to IsDialogMessageW, so Tab, Space and
// Esc work as in every dialog; Enter presses the focused push button and no
// other, since none of the dialogs has a default button.

#include <windows.h>

#include <string>
#include <vector>

namespace korimba::winapp {

/// One control of a dialog: its place in twips in the dialog's client area.
/// The controls are made in tab order, which is also their stacking order.
struct ControlDesign {
    int id = 0;
    const wchar_t* window_class = L"STATIC";
    std::wstring text;
    DWORD style = 0;  ///< beside WS_CHILD | WS_VISIBLE
    int left = 0, top = 0, width = 0, height = 0;
};

/// A place in twips inside a frame at (`frame_left`, `frame_top`) twips.
inline ControlDesign inside_frame(int frame_left, int frame_top, ControlDesign design) {
    design.left += frame_left;
    design.top += frame_top;
    return design;
}

/// The window of a dialog.
struct DialogDesign {
    std::wstring caption;
    DWORD style = WS_POPUP | WS_CAPTION;  ///< the frame and title bar
    int width = 0, height = 0;            ///< the client area in twips
    std::vector<ControlDesign> controls;
};

class ModelessDialog {
public:
    ModelessDialog() = default;
    ModelessDialog(const ModelessDialog&) = delete;
    ModelessDialog& operator=(const ModelessDialog&) = delete;
    virtual ~ModelessDialog();

    /// The dialog's window; null while it is closed.
    HWND window() const { return window_; }
    /// The control `id`; null while the dialog is closed.
    HWND control(int id) const;

    /// Places the window's client area and every control, in a font made for
    /// `dpi`, keeping the window's top left corner. WM_DPICHANGED lays the
    /// dialog out for the new DPI; a test lays it out for any.
    void lay_out(UINT dpi);
    /// The DPI the dialog was laid out for last.
    UINT laid_out_dpi() const { return dpi_; }

protected:
    /// Makes the window (hidden, owned by `owner`, which may be null) with its
    /// controls and places it always on top. False when the system refused.
    bool create(HWND owner, const DialogDesign& design);
    /// Destroys the window (nothing happens while it is closed).
    void destroy();

    /// A push button, tick box or option was clicked (or pressed with a key).
    virtual void on_click(int id) = 0;
    /// Esc, the close box or Alt+F4.
    virtual void on_close_request() = 0;
    /// WM_CTLCOLORSTATIC for `control`: a brush, or null for the default.
    virtual HBRUSH static_colour(HDC dc, HWND control);
    /// Paints what no control draws, in the client area.
    virtual void paint(HDC dc);
    /// After the controls were placed for `dpi`.
    virtual void after_layout(UINT dpi);

    /// Shows the window at the top of the always-on-top windows and gives
    /// it the keyboard: an open dialog asked for again comes forward, also
    /// over a window shown after it.
    void bring_to_front();
    /// Sizes the client area to `width` x `height` pixels at the laid-out DPI.
    void resize_client(int width, int height);
    /// Gives `id` the keyboard focus the way the dialog manager does.
    void focus(int id) const;

private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam);
    void press_focused_button();

    HWND window_ = nullptr;
    DialogDesign design_;
    UINT dpi_ = 96;
    HFONT font_ = nullptr;
};

/// The size of the window of client area `width` x `height` pixels in the
/// frame of `style` / `ex_style` at `dpi`.
SIZE window_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace korimba::winapp
