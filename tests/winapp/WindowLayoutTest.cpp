// No text is clipped: every window of the native program laid out for the
// DPI of its monitor (this suite runs at a system DPI of 96, 144 and 192),
// and each control's text measured in the control's own font against the
// control's rectangle (for tick boxes and options beside the box, for frames
// their caption above the first row of controls inside).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemoryClipboard.h"
#include "RecordingView.h"
#include "core/session/Session.h"
#include "winapp/AboutWindow.h"
#include "winapp/AddFilesQuestion.h"
#include "winapp/Layout.h"
#include "winapp/MainWindow.h"
#include "winapp/OptionsWindow.h"

namespace korimba::winapp {
namespace {

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

/// `text`'s extent on one line in `font`.
SIZE extent(const std::wstring& text, HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

/// `control`'s rectangle in its parent's client area.
RECT place_of(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

int scaled(int pixels_at_96, UINT dpi) { return MulDiv(pixels_at_96, static_cast<int>(dpi), 96); }

/// Checks every control of `dialog` with text, laid out at `dpi`, and the
/// caption unless `caption` is false.
void expect_nothing_clipped(HWND dialog, UINT dpi, bool with_caption = true) {
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<HWND> frames;
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
        if (class_of(child) == L"Button" && (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
            frames.push_back(child);
    }
    ASSERT_FALSE(controls.empty());
    // Fixed parts of the controls' drawing, at this DPI.
    const int edge = GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi);
    const int button_inset = edge + scaled(1, dpi);  // the frame, then the focus rectangle
    const int caption_inset = scaled(8, dpi);         // a frame's caption starts in from its corner

    for (HWND control : controls) {
        const std::wstring name = class_of(control);
        const std::wstring text = text_of(control);
        const auto style = GetWindowLongPtrW(control, GWL_STYLE);
        // What shows of the control: a place may run past the window's edge
        // (the version label does, by 30 twips), but its text may not.
        const RECT full = place_of(control);
        RECT place{};
        IntersectRect(&place, &client, &full);
        const int width = place.right - place.left;
        const int height = place.bottom - place.top;
        auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        SCOPED_TRACE(utf8(name) + " \"" + utf8(text) + "\" " + std::to_string(width) + "x" + std::to_string(height));
        if (text.empty() && name != L"ListBox") continue;  // the icon, the empty path field
        ASSERT_NE(font, nullptr) << "a control without the dialog's font";
        if (name == L"ListBox") {
            RECT inner{};
            GetClientRect(control, &inner);
            const auto count = SendMessageW(control, LB_GETCOUNT, 0, 0);
            const auto item_height = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                std::wstring item(static_cast<std::size_t>(SendMessageW(control, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
                item.resize(static_cast<std::size_t>(
                    SendMessageW(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
                const SIZE size = extent(item, font);
                EXPECT_LE(size.cx + scaled(2, dpi), inner.right) << utf8(item);
                EXPECT_LE(size.cy, item_height) << utf8(item);
            }
            continue;
        }
        if (text.empty() || name == L"Edit") continue;  // the path field's text scrolls
        const SIZE size = extent(text, font);
        if (name == L"Static") {
            EXPECT_LE(size.cx, width);
            EXPECT_LE(size.cy, height);
            continue;
        }
        ASSERT_EQ(name, L"Button");
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: {
            EXPECT_LE(caption_inset + size.cx + scaled(2, dpi), width);
            // The caption band: every control inside begins below it.
            for (HWND inside : controls) {
                const RECT at = place_of(inside);
                if (inside == control || !contains(place, at)) continue;
                EXPECT_GE(at.top - place.top, size.cy) << "under the caption of the frame: " << utf8(text_of(inside));
            }
            break;
        }
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            EXPECT_LE(box + edge + size.cx, width);
            EXPECT_LE(size.cy, height);
            break;
        default:  // push buttons
            EXPECT_LE(size.cx + 2 * button_inset, width);
            EXPECT_LE(size.cy + 2 * edge, height);
            break;
        }
    }
    if (!with_caption) return;
    // The caption in the title bar, beside the close box where there is one.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
    HFONT caption_font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const SIZE caption = extent(text_of(dialog), caption_font);
    DeleteObject(caption_font);
    const int buttons = (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_SYSMENU) != 0 ? metrics.iCaptionWidth : 0;
    EXPECT_LE(caption.cx + buttons + 2 * caption_inset, client.right) << "the caption " << utf8(text_of(dialog));
}

/// One window of the program, opened; `dpi`, when not 0, lays it out for
/// that DPI in place of its monitor's.
struct WindowCase {
    const char* name;
    std::function<void(UINT dpi, const std::function<void(HWND)>& check)> open;
};

/// A session for the options dialog, over a settings file of its own.
struct OptionsSession {
    OptionsSession() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::filesystem::path(temp) / ("korimba-layout-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
        SessionEnvironment environment;
        environment.settings_path = utf8((folder / "TOVEN.ini").wstring());
        environment.desktop_folder = [this] { return utf8(folder.wstring()); };
        environment.now = [] { return platform::CivilTime{2026, 12, 1, 12, 0, 0}; };
        environment.clipboard = &clipboard;
        session = std::make_unique<Session>(view, environment);
    }
    ~OptionsSession() {
        session.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    platform::MemoryClipboard clipboard;
    testing::RecordingView view;
    std::unique_ptr<Session> session;
};

const std::vector<WindowCase>& window_cases() {
    static const std::vector<WindowCase> cases{
        {"the add-files question",
         [](UINT dpi, const std::function<void(HWND)>& check) {
             AddFilesQuestion question([](AddFilesAnswer) {});
             question.show_centred(nullptr);
             ASSERT_NE(question.window(), nullptr);
             if (dpi != 0) question.lay_out(dpi);
             check(question.window());
         }},
        {"the options dialog",
         [](UINT dpi, const std::function<void(HWND)>& check) {
             OptionsSession options;
             OptionsWindow window(*options.session);
             options.session->options().on_change = [&window] { window.render(); };
             options.session->start(SettingsUse::CreateIfMissing);
             options.session->open_options();
             ASSERT_NE(window.window(), nullptr);
             if (dpi != 0) window.lay_out(dpi);
             check(window.window());
             options.session->options().on_change = nullptr;
         }},
        {"the about box",
         [](UINT dpi, const std::function<void(HWND)>& check) {
             AboutWindow about;
             about.open(nullptr);
             ASSERT_NE(about.window(), nullptr);
             if (dpi != 0) about.lay_out(dpi);
             check(about.window());
         }},
    };
    return cases;
}

TEST(WindowLayout, NoTextIsClippedInTheDialogsAtTheSystemDpi) {
    for (const WindowCase& window : window_cases()) {
        window.open(0, [&](HWND dialog) {
            const UINT dpi = window_dpi(dialog);
            SCOPED_TRACE(std::string(window.name) + " at " + std::to_string(dpi) + " dpi");
            expect_nothing_clipped(dialog, dpi);
        });
    }
}

// The main window lays itself out for its monitor's DPI: this run's system
// DPI. Its caption is left out: 112 pixels at 96 dpi hold the icon and the
// close box, and the system shortens the caption to what is left.
TEST(WindowLayout, NoTextIsClippedInTheMainWindowAtTheSystemDpi) {
    OptionsSession options;
    SessionEnvironment environment;
    environment.settings_path = utf8((options.folder / "main.ini").wstring());
    environment.desktop_folder = [&options] { return utf8(options.folder.wstring()); };
    environment.now = [] { return platform::CivilTime{2026, 12, 1, 12, 0, 0}; };
    environment.clipboard = &options.clipboard;
    MainWindow main(environment);
    ASSERT_NE(main.window(), nullptr);
    const UINT dpi = window_dpi(main.window());
    SCOPED_TRACE("the main window at " + std::to_string(dpi) + " dpi");
    // At rest, and with each text of the status label.
    expect_nothing_clipped(main.window(), dpi, false);
    for (StatusDisplay status : {StatusDisplay::Written, StatusDisplay::Searching}) {
        main.show_status(status);
        expect_nothing_clipped(main.window(), dpi, false);
    }
    for (const wchar_t* status : {L"検索中", L"検　　", L"検索　", L"出力完了!!"}) {
        SetWindowTextW(GetDlgItem(main.window(), MainWindow::kStatusLabel), status);
        expect_nothing_clipped(main.window(), dpi, false);
    }
}

// The layout scales with the DPI: each control's place is its twips at that
// DPI, so a window laid out for 192 dpi is twice the size it is at 96.
TEST(WindowLayout, PlacesScaleWithTheDpi) {
    for (const WindowCase& window : window_cases()) {
        SCOPED_TRACE(window.name);
        std::vector<RECT> at_96;
        window.open(96, [&](HWND dialog) {
            for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
                at_96.push_back(place_of(c));
        });
        std::vector<RECT> at_192;
        window.open(192, [&](HWND dialog) {
            for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
                at_192.push_back(place_of(c));
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_GT(client.right, 0);
        });
        ASSERT_EQ(at_96.size(), at_192.size());
        for (std::size_t i = 0; i < at_96.size(); ++i) {
            EXPECT_EQ(at_192[i].left, 2 * at_96[i].left);
            EXPECT_EQ(at_192[i].top, 2 * at_96[i].top);
            EXPECT_NEAR(at_192[i].right, 2 * at_96[i].right, 1);
            EXPECT_NEAR(at_192[i].bottom, 2 * at_96[i].bottom, 1);
        }
    }
}

// Moved to a monitor of another DPI, a dialog lays itself out again for it.
TEST(WindowLayout, ADpiChangeLaysTheDialogsOutAgain) {
    for (const WindowCase& window : window_cases()) {
        SCOPED_TRACE(window.name);
        window.open(0, [](HWND dialog) {
            const UINT dpi = window_dpi(dialog);
            std::vector<RECT> before;
            for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
                before.push_back(place_of(c));
            RECT suggested{};
            GetWindowRect(dialog, &suggested);
            SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));
            std::size_t i = 0;
            for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT), ++i) {
                ASSERT_LT(i, before.size());
                const RECT after = place_of(c);
                EXPECT_NEAR(after.left, 2 * before[i].left, 1);
                EXPECT_NEAR(after.top, 2 * before[i].top, 1);
                EXPECT_NEAR(after.right, 2 * before[i].right, 2);
                EXPECT_NEAR(after.bottom, 2 * before[i].bottom, 2);
            }
        });
    }
}

}  // namespace
}  // namespace korimba::winapp
