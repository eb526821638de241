#pragma once
// Placing the window program's controls: sizes are written in twips (1/1440
// inch, as the Japanese original lays its forms out) and turned into pixels at
// the DPI of the window's monitor, so that the layout looks the same at any DPI.

#include <windows.h>

#include <string>
#include <string_view>

namespace korimba::winapp {

/// `twips` in pixels at `dpi` (rounded as MulDiv rounds).
int twips_to_pixels(int twips, UINT dpi);

/// The DPI of the monitor `window` is on (GetDpiForWindow where the system has
/// it, else the system's DPI).
UINT window_dpi(HWND window);

/// The program's Japanese Gothic font at `points` for `dpi`: "ＭＳ Ｐゴシック"
/// or, where the system lacks it, a Japanese stand-in it has. The caller
/// deletes it (DeleteObject).
HFONT gothic_font(UINT dpi, int points, bool bold = false);

/// A child control at (left, top, width, height) twips of `parent`'s client
/// area, with `font`; `id` is its control id (GetDlgItem).
HWND create_child(HWND parent, const wchar_t* window_class, std::wstring_view text, DWORD style,
                  int id, int left, int top, int width, int height, UINT dpi, HFONT font);

/// Moves `child` to (left, top, width, height) twips at `dpi`: the layout
/// again after a DPI change.
void place_child(HWND child, int left, int top, int width, int height, UINT dpi);

/// Sizes `window` so that its client area is `width` x `height` twips at its
/// DPI, keeping its style, its frame and its position.
void set_client_size_twips(HWND window, int width, int height);
/// The same at `dpi`: the DPI a WM_DPICHANGED brings.
void set_client_size_twips(HWND window, int width, int height, UINT dpi);

/// Centres `window` on the work area of the monitor `over` is on (the
/// primary monitor when `over` is null).
void centre_on_monitor(HWND window, HWND over);

/// UTF-8 as UTF-16, for the W functions.
std::wstring wide(std::string_view utf8);

/// UTF-16 from the system as UTF-8, for the core.
std::string utf8(std::wstring_view text);

}  // namespace korimba::winapp
