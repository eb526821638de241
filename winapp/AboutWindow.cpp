#include "winapp/AboutWindow.h"

#include <algorithm>
#include <string>

#include "core/collection/MediaTypes.h"
#include "winapp/Layout.h"

#ifndef KORIMBA_VERSION
#error "KORIMBA_VERSION: the project's version"
#endif
#ifndef KORIMBA_AUTHOR
#define KORIMBA_AUTHOR "The Korimba developers"
#endif

namespace korimba::winapp {

namespace {

constexpr int kFrameLeft = 120;
constexpr int kFrameTop = 120;
constexpr int kIconLeft = 1680;
constexpr int kIconTop = 180;
constexpr int kIconTwips = 480;  // 32 pixels at 96 DPI
constexpr int kRuleLeft = 1680;
constexpr int kRuleRight = 4920;
constexpr int kRuleTop = 1320;

// The program's icon (resource 1), or the system's application icon (IDI_APPLICATION).
HICON program_icon(int size) {
    auto* icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (icon != nullptr) return icon;
    // A copy of the shared one, so that every icon here is ours to destroy.
    HANDLE shared = LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, size, size, LR_SHARED);
    return shared != nullptr ? static_cast<HICON>(CopyImage(shared, IMAGE_ICON, size, size, 0)) : nullptr;
}

// The width of `label`'s text in its font.
int text_width(HWND label) {
    const int length = GetWindowTextLengthW(label);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), length + 1)));
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return size.cx;
}

}  // namespace

DialogDesign AboutWindow::design() {
    DialogDesign design;
    design.caption = L"Korimba - バージョン情報";
    // A fixed dialog border with a close box, no minimise or maximise button.
    design.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    design.width = 5025;
    design.height = 1875;
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    design.controls = {
        {kOkButton, L"BUTTON", L"OK", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 3840, 1440, 1095, 375},
        {kTypesFrame, L"BUTTON", L"対応ﾌｧｲﾙ一覧", BS_GROUPBOX | WS_GROUP, kFrameLeft, kFrameTop, 1455, 1695},
        inside_frame(kFrameLeft, kFrameTop,
                     {kTypesList, L"LISTBOX", L"",
                      LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 120, 240,
                      1215, 1320}),
        // The picture takes the icon's size (after_layout).
        {kIcon, L"STATIC", L"", SS_ICON | SS_REALSIZEIMAGE, kIconLeft, kIconTop, kIconTwips, kIconTwips},
        {kProductLabel, L"STATIC", L"Korimba", label, 2400, 120, 1455, 255},
        {kVersionLabel, L"STATIC", L"Version " + wide(KORIMBA_VERSION), label, 3960, 120, 1095, 255},
        {kCreditLabel, L"STATIC", L"© " + wide(KORIMBA_AUTHOR), label, 2520, 480, 2415, 255},
    };
    return design;
}

AboutWindow::AboutWindow(Placer place) : place_(std::move(place)) {}

AboutWindow::~AboutWindow() {
    destroy();
    if (icon_ != nullptr) DestroyIcon(icon_);
}

void AboutWindow::open(HWND over) {
    if (window() == nullptr) {
        if (!create(over, design())) return;
        // The core gives the patterns in the list's sorted order; each
        // opening fills a new list.
        HWND list = control(kTypesList);
        for (const std::string& pattern : about_box_patterns())
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(pattern).c_str()));
        if (place_) {
            place_(window());
        } else {
            centre_on_monitor(window(), over);
        }
        ShowWindow(window(), SW_SHOW);
        focus(kOkButton);
    }
    bring_to_front();
}

void AboutWindow::close() { destroy(); }

void AboutWindow::on_click(int id) {
    if (id == kOkButton) close();
}

void AboutWindow::on_close_request() { close(); }

void AboutWindow::after_layout(UINT dpi) {
    const int size = twips_to_pixels(kIconTwips, dpi);
    HICON icon = program_icon(size);
    HWND picture = control(kIcon);
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetWindowPos(picture, nullptr, twips_to_pixels(kIconLeft, dpi), twips_to_pixels(kIconTop, dpi), size, size,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = icon;

    // The version label ends past the box's edge; in a face wider than the
    // design's, the box grows by what the text needs.
    HWND version = control(kVersionLabel);
    RECT place{};
    GetWindowRect(version, &place);
    MapWindowPoints(HWND_DESKTOP, window(), reinterpret_cast<POINT*>(&place), 2);
    const int needed = place.left + text_width(version);
    RECT client{};
    GetClientRect(window(), &client);
    if (needed > client.right) {
        SetWindowPos(version, nullptr, 0, 0, std::max<int>(needed - place.left, place.right - place.left),
                     place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        resize_client(needed, client.bottom);
    }
}

void AboutWindow::paint(HDC dc) {
    // The rule, in the button-shadow colour, a pixel thick at 96 DPI.
    const UINT dpi = laid_out_dpi();
    const int top = twips_to_pixels(kRuleTop, dpi);
    const int thickness = dpi >= 192 ? static_cast<int>(dpi / 96) : 1;
    const RECT rule{twips_to_pixels(kRuleLeft, dpi), top, twips_to_pixels(kRuleRight, dpi), top + thickness};
    FillRect(dc, &rule, GetSysColorBrush(COLOR_BTNSHADOW));
}

}  // namespace korimba::winapp
