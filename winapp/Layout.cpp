/*
 * Turns lengths in twips into pixels for a given DPI and uses them to create, place and size
 * windows and controls. Child controls and the client area go through the same conversion, so they
 * keep their proportions when a caller repeats the layout with a new DPI. Functions that older
 * systems lack are looked up once and kept in static variables, with a fallback where the lookup
 * gives null. Windows and fonts handed in or out stay the caller's to destroy.
 */
#include "winapp/Layout.h"

#include "platform/windows/WideText.h"

namespace korimba::winapp {
namespace {

// GetDpiForWindow and AdjustWindowRectExForDpi came with Windows 10 1607:
// looked up at run time, so that the program still starts on Windows 8.
template <typename Function>
Function user32_function(const char* name) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    // Null when user32 has no such export, so callers test the pointer before using it.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

int CALLBACK note_face(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: one match is enough. With no match this is never called and the
    // caller's flag stays false.
    return 0;
}

bool font_exists(const wchar_t* face) {
    LOGFONTW wanted{};
    // With DEFAULT_CHARSET the enumeration matches on the face name alone, whatever character sets
    // the font covers.
    wanted.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, note_face, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// The face the forms were drawn with, then Japanese faces that stand in for
// it: IPA's P Gothic (made to the same widths; what Wine finds on Debian with
// fonts-ipafont-gothic) and those of newer systems.
const wchar_t* gothic_face() {
    // Chosen on the first call and kept for the life of the process; a font installed later is not
    // noticed.
    static const wchar_t* const face = [] {
        // The order is the preference: the first installed face wins.
        for (const wchar_t* candidate : {L"ＭＳ Ｐゴシック", L"MS PGothic", L"IPAPGothic", L"IPA Pゴシック", L"Yu Gothic UI", L"Meiryo UI",
                                         L"ＭＳ ゴシック", L"MS Gothic", L"MS UI Gothic"})
            if (font_exists(candidate)) return candidate;
        return L"MS Shell Dlg 2";
    }();
    return face;
}

}  // namespace

// 1440 twips make an inch: 1680 twips are 112 pixels at 96 DPI and 168 at 144. MulDiv keeps a
// 64-bit product, so the multiplication cannot overflow.
int twips_to_pixels(int twips, UINT dpi) { return ::MulDiv(twips, static_cast<int>(dpi), 1440); }

UINT window_dpi(HWND window) {
    static const auto get_dpi_for_window = user32_function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (get_dpi_for_window != nullptr && window != nullptr) {
        const UINT dpi = get_dpi_for_window(window);
        // Zero means the handle was not valid; the screen's DPI is used instead.
        if (dpi != 0) return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

HFONT gothic_font(UINT dpi, int points, bool bold) {
    LOGFONTW font{};
    // Negative asks for the character height without internal leading, which is what a point size
    // means: 9 points at 96 DPI give -12.
    font.lfHeight = -::MulDiv(points, static_cast<int>(dpi), 72);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    ::lstrcpynW(font.lfFaceName, gothic_face(), LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

HWND create_child(HWND parent, const wchar_t* window_class, std::wstring_view text, DWORD style,
                  int id, int left, int top, int width, int height, UINT dpi, HFONT font) {
    const std::wstring caption(text);
    // For a child window the menu argument carries the control id. WS_VISIBLE is not added, so a
    // control starts hidden unless `style` has it.
    HWND child = ::CreateWindowExW(0, window_class, caption.c_str(), style | WS_CHILD, twips_to_pixels(left, dpi),
                                   twips_to_pixels(top, dpi), twips_to_pixels(width, dpi),
                                   twips_to_pixels(height, dpi), parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    // The control does not copy the font: it must outlive the control or be replaced by another
    // WM_SETFONT before it is deleted.
    if (child != nullptr && font != nullptr)
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

void place_child(HWND child, int left, int top, int width, int height, UINT dpi) {
    ::SetWindowPos(child, nullptr, twips_to_pixels(left, dpi), twips_to_pixels(top, dpi),
                   twips_to_pixels(width, dpi), twips_to_pixels(height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

void set_client_size_twips(HWND window, int width, int height) {
    set_client_size_twips(window, width, height, window_dpi(window));
}

void set_client_size_twips(HWND window, int width, int height, UINT dpi) {
    static const auto adjust_for_dpi = user32_function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    const int client_width = twips_to_pixels(width, dpi);
    const int client_height = twips_to_pixels(height, dpi);
    // The frame the window has now: after a DPI change the system has drawn
    // it for the new DPI already, and a window manager (Wine's) may draw its own.
    RECT outer{}, inner{};
    // Outer size minus client size is the frame: 206 outside and 200 inside leave 6, so a client
    // width of 112 needs 118. An empty client area cannot be measured this way and falls through
    // to the calculation from the styles.
    if (::GetWindowRect(window, &outer) && ::GetClientRect(window, &inner) && inner.right > 0 && inner.bottom > 0) {
        ::SetWindowPos(window, nullptr, 0, 0, client_width + (outer.right - outer.left) - inner.right,
                       client_height + (outer.bottom - outer.top) - inner.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // Adjusting moves left and top below zero, so the window size is the difference of the edges.
    RECT frame{0, 0, client_width, client_height};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    const BOOL menu = ::GetMenu(window) != nullptr;
    if (adjust_for_dpi != nullptr)
        adjust_for_dpi(&frame, style, menu, extended, dpi);
    else
        ::AdjustWindowRectEx(&frame, style, menu, extended);
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Uses the window's present size, so size it first.
void centre_on_monitor(HWND window, HWND over) {
    HMONITOR monitor = over != nullptr ? ::MonitorFromWindow(over, MONITOR_DEFAULTTONEAREST)
                                       : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is set.
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return;
    RECT frame{};
    ::GetWindowRect(window, &frame);
    const RECT& area = info.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // The area's own left edge counts, as a second monitor may start at 1920 or below zero. A
    // window wider than the area sticks out equally on both sides.
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns a new string: a c_str() taken straight from the result lasts only to the end of that
// statement.
std::wstring wide(std::string_view utf8) { return platform::windows::widen(utf8); }

std::string utf8(std::wstring_view text) { return platform::windows::narrow(text); }

}  // namespace korimba::winapp
