#include "winapp/ModelessDialog.h"

#include <shellapi.h>

#include "winapp/Layout.h"

namespace korimba::winapp {

namespace {

// The window alone: its controls are made in WM_INITDIALOG, and the caption
// is set there, so the template needs no strings.
struct alignas(4) EmptyTemplate {
    DLGTEMPLATE head;
    // Zero in these three words means no menu, the standard dialog class and an empty title;
    // create() zeroes the whole template, which also leaves its control count at 0.
    WORD menu;
    WORD window_class;
    WORD title;
};

using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Windows 8 and 8.1 lack the DPI-aware call; their frames follow the system DPI.
AdjustForDpi adjust_for_dpi() {
    // Looked up once, on the first call; a null result is kept as well, and sends the caller to
    // AdjustWindowRectEx.
    static const AdjustForDpi adjust = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        FARPROC found = user32 != nullptr ? GetProcAddress(user32, "AdjustWindowRectExForDpi") : nullptr;
        return reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(found));
    }();
    return adjust;
}

int pixels(int twips, UINT dpi) { return twips_to_pixels(twips, dpi); }

bool is_push_button(HWND control) {
    wchar_t name[16] = {};
    if (control == nullptr || GetClassNameW(control, name, 16) == 0 || lstrcmpiW(name, L"Button") != 0) return false;
    // Tick boxes, radio buttons and group boxes are of class Button too, so only the type bits of
    // the style tell a push button apart.
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

SIZE window_size_for_client(int width, int height, DWORD style, DWORD ex_style, UINT dpi) {
    // The call grows this client rectangle outwards, so left and top turn negative and the size is
    // a difference. With borders of 3 and a caption of 20, 100 x 50 becomes {-3, -23, 103, 53},
    // which is 106 x 76.
    RECT rect{0, 0, width, height};
    if (AdjustForDpi adjust = adjust_for_dpi()) {
        adjust(&rect, style, FALSE, ex_style, dpi);
    } else {
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
    }
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

ModelessDialog::~ModelessDialog() { destroy(); }

HWND ModelessDialog::control(int id) const { return window_ != nullptr ? GetDlgItem(window_, id) : nullptr; }

bool ModelessDialog::create(HWND owner, const DialogDesign& design) {
    if (window_ != nullptr) return true;
    // Must come before the creation call: WM_INITDIALOG arrives inside that call and reads the
    // design.
    design_ = design;
    EmptyTemplate empty{};
    empty.head.style = design.style;
    empty.head.dwExtendedStyle = WS_EX_CONTROLPARENT;
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.head, owner, &ModelessDialog::procedure,
                               reinterpret_cast<LPARAM>(this));
    // The procedure stored the handle during the call, so window_ tells whether a window exists
    // now.
    if (window_ == nullptr) return false;
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void ModelessDialog::destroy() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void ModelessDialog::lay_out(UINT dpi) {
    if (window_ == nullptr) return;
    // Set before resize_client runs, which measures the frame at dpi_.
    dpi_ = dpi;
    HFONT font = gothic_font(dpi, 9);
    for (const ControlDesign& design : design_.controls) {
        HWND item = GetDlgItem(window_, design.id);
        if (item == nullptr) continue;
        // Rounding the edges rather than the sizes keeps neighbours flush.
        const int x = pixels(design.left, dpi);
        const int y = pixels(design.top, dpi);
        // No repaint per control; the InvalidateRect at the end redraws everything once.
        MoveWindow(item, x, y, pixels(design.left + design.width, dpi) - x, pixels(design.top + design.height, dpi) - y, FALSE);
        SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    resize_client(pixels(design_.width, dpi), pixels(design_.height, dpi));
    // The controls hold the new font now; the old one can go.
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
    after_layout(dpi);
    InvalidateRect(window_, nullptr, TRUE);
}

void ModelessDialog::bring_to_front() {
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_SHOWNORMAL);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window_);
}

void ModelessDialog::resize_client(int width, int height) {
    // The styles come from the live window, not the design, because they can change after
    // creation, as topmost does. The window must be open; lay_out checks that before calling.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const SIZE size = window_size_for_client(width, height, style, ex_style, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH ModelessDialog::static_colour(HDC, HWND) { return nullptr; }

void ModelessDialog::paint(HDC) {}

void ModelessDialog::after_layout(UINT) {}

void ModelessDialog::focus(int id) const {
    // SetFocus alone would leave the dialog manager's default-button state behind. TRUE says that
    // wparam is a window handle and not a direction.
    if (HWND item = control(id)) SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

void ModelessDialog::press_focused_button() {
    HWND focused = GetFocus();
    // The parent test ignores a focus that lies in another window, and a disabled button stays
    // unpressed.
    if (focused != nullptr && GetParent(focused) == window_ && is_push_button(focused) && IsWindowEnabled(focused))
        on_click(GetDlgCtrlID(focused));
}

INT_PTR CALLBACK ModelessDialog::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<ModelessDialog*>(lparam);
        SetWindowLongPtrW(window, DWLP_USER, lparam);
        dialog->window_ = window;
    }
    auto* dialog = reinterpret_cast<ModelessDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages sent before WM_INITDIALOG find no object yet and get the default handling.
    if (dialog == nullptr) return FALSE;
    // The last message a window gets. Its controls are already gone, so the font can be deleted,
    // and clearing window_ lets create() make a new window later.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->window_ = nullptr;
        if (dialog->font_ != nullptr) DeleteObject(dialog->font_);
        dialog->font_ = nullptr;
        return FALSE;
    }
    // A handler may destroy the window (an answer, OK): nothing of it is
    // touched after the handler has run.
    return dialog->handle(message, wparam, lparam);
}

INT_PTR ModelessDialog::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(window_, design_.caption.c_str());
        for (const ControlDesign& design : design_.controls)
            CreateWindowExW(0, design.window_class, design.text.c_str(), WS_CHILD | WS_VISIBLE | design.style, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)),
                            GetModuleHandleW(nullptr), nullptr);
        lay_out(window_dpi(window_));
        return FALSE;  // the owner gives the first focus
    }
    case WM_COMMAND: {
        const int id = LOWORD(wparam);
        if (lparam == 0 && id == IDOK) {
            // Enter where no button is the default: only a focused push
            // button is pressed by it.
            press_focused_button();
        } else if (lparam == 0 && id == IDCANCEL) {
            on_close_request();  // Esc
        } else if (lparam != 0 && HIWORD(wparam) == BN_CLICKED) {
            on_click(id);
        }
        return TRUE;
    }
    case DM_GETDEFID:
        // No default button: Enter on a focused push button presses that one.
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_CLOSE:
        on_close_request();
        return TRUE;
    case WM_DROPFILES:
        // Only a dialog that takes drops gets them: they are its owner's, the main window's.
        if (HWND owner = GetWindow(window_, GW_OWNER)) SendMessageW(owner, WM_DROPFILES, wparam, lparam);
        else DragFinish(reinterpret_cast<HDROP>(wparam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(static_colour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        paint(dc);
        EndPaint(window_, &ps);
        return TRUE;
    }
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        lay_out(LOWORD(wparam));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace korimba::winapp
