#pragma once
// The about box: the product, its version, a credit line, the program's icon
// and the supported file types. Modeless and always on top, owned by the
// window it opens over, so that it has no button of its own in the taskbar;
// OK, Esc and its close box close it, and closing destroys it.

#include <windows.h>

#include <functional>

#include "winapp/ModelessDialog.h"

namespace korimba::winapp {

class AboutWindow : private ModelessDialog {
public:
    /// The control ids, in tab order.
    enum Control : int { kOkButton = 301, kTypesFrame, kTypesList, kIcon, kProductLabel, kVersionLabel, kCreditLabel };
    /// Moves the window to where it opens, before it is first shown.
    using Placer = std::function<void(HWND window)>;

    /// Without a placer it opens centred on the monitor of the window it opens over.
    explicit AboutWindow(Placer place = {});
    ~AboutWindow() override;

    /// Creates and fills the box owned by `over` (which may be null), or
    /// brings the open one forward.
    void open(HWND over);
    /// Destroys the box (nothing happens while it is closed).
    void close();
    /// The window; null while it is closed.
    HWND window() const { return ModelessDialog::window(); }

    using ModelessDialog::lay_out;

    /// The box's window as it is made.
    static DialogDesign design();

private:
    void on_click(int id) override;
    void on_close_request() override;
    void paint(HDC dc) override;
    void after_layout(UINT dpi) override;

    Placer place_;
    HICON icon_ = nullptr;
};

}  // namespace korimba::winapp
