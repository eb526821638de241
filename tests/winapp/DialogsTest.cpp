// The three dialogs of the native window program, made for real (with
// Wine's windowless display driver under test): their windows, first focus,
// tab order and keys, and how they follow the session and its options model.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MemoryClipboard.h"
#include "RecordingView.h"
#include "core/collection/MediaTypes.h"
#include "core/session/Session.h"
#include "winapp/AboutWindow.h"
#include "winapp/AddFilesQuestion.h"
#include "winapp/Layout.h"
#include "winapp/OptionsWindow.h"

namespace korimba::winapp {
namespace {

// The reported length can be larger than the real one, so the buffer takes that length plus one
// for the terminating null, and is then cut to the count that GetWindowTextW really copied. A
// window without text gives a one-character buffer and ends as an empty string.
std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

LONG_PTR style_of(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// GetClientRect gives a rectangle whose left and top are zero, so right and bottom are already the
// width and height.
SIZE client_size(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right, rect.bottom};
}

/// The ids of the controls that Tab visits, from the focused one on, once round.
std::vector<int> tab_cycle(HWND dialog) {
    std::vector<int> ids;
    HWND first = GetFocus();
    for (HWND at = first; at != nullptr;) {
        ids.push_back(GetDlgCtrlID(at));
        // This only asks the dialog manager for the next stop and moves no focus, so the dialog is
        // left as it was found. Disabled and hidden controls are passed over, which is how the
        // tests see them missing from the cycle.
        at = GetNextDlgTabItem(dialog, at, FALSE);
        // The round ends back at the control it began with. If the focused control is not itself a
        // tab stop the walk never returns to it, so the bound ends it after 21 ids, and the test
        // fails on a wrong list instead of hanging.
        if (at == first || ids.size() > 20) break;
    }
    return ids;
}

/// A key pressed and let go on the focused control, through the dialog manager
/// as the program's message loop hands it over.
void press_key(HWND dialog, WPARAM key) {
    for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
        // Only Space, Enter and Esc get a character message here; Tab and the arrows go through as
        // key down and key up alone.
        if (message == WM_CHAR && key != VK_SPACE && key != VK_RETURN && key != VK_ESCAPE) continue;
        MSG msg{};
        // The focus is read anew for each message: a Tab's key down moves it, and the key up then
        // belongs to the control it moved to.
        msg.hwnd = GetFocus();
        msg.message = message;
        // A character message carries the character code, the other two the virtual key code.
        msg.wParam = message == WM_CHAR ? (key == VK_SPACE ? L' ' : key == VK_RETURN ? L'\r' : 0x1b) : key;
        // The low bits hold a repeat count of 1. For the key up, bits 30 and 31 are set as well
        // (0xC0000001): the key was down before and is now being released.
        msg.lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1;
        // What the dialog manager does not take goes on to the focused control by the ordinary
        // route, as in a message loop.
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Buttons act on what they posted to themselves.
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
        if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
        // A posted message may have closed the dialog, as an answer or OK does. Its handle is then
        // no longer fit for IsDialogMessageW, so the pumping ends there.
        if (!IsWindow(dialog)) break;
    }
}

// The constructor makes no window; show_centred does, so window() is null before it and the rest
// of the test needs the handle it gives.
TEST(AddFilesQuestion, OpensCentredWithNoCloseBoxAndTheFocusOnいいえ) {
    std::vector<AddFilesAnswer> answers;
    AddFilesQuestion question([&](AddFilesAnswer a) { answers.push_back(a); });
    EXPECT_EQ(question.window(), nullptr);
    question.show_centred(nullptr);
    HWND window = question.window();
    ASSERT_NE(window, nullptr) << "no window: the tests need a display driver (Wine's null driver)";
    EXPECT_EQ(text_of(window), L"ファイル追加確認");
    // All four bits are masked together and must all be clear. Without WS_SYSMENU the title bar
    // has no close box, and without WS_THICKFRAME the window cannot be resized by its border.
    EXPECT_EQ(style_of(window) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // 3720 x 930 twips: 248 x 62 pixels at 96 dpi.
    const UINT dpi = window_dpi(window);
    // A twip is 1/1440 inch, so at 96 dpi 15 twips make one pixel: 3720 / 15 = 248 and 930 / 15 =
    // 62. The expected size is worked out from the window's own dpi, so the check also holds on a
    // scaled display.
    EXPECT_EQ(client_size(window).cx, twips_to_pixels(3720, dpi));
    EXPECT_EQ(client_size(window).cy, twips_to_pixels(930, dpi));

    // Left to right はい, いいえ, キャンセル; the tab order starts with いいえ.
    EXPECT_EQ(GetFocus(), GetDlgItem(window, AddFilesQuestion::kNoButton));
    EXPECT_EQ(tab_cycle(window), (std::vector<int>{AddFilesQuestion::kNoButton, AddFilesQuestion::kYesButton,
                                                   AddFilesQuestion::kCancelButton}));
    RECT yes{}, no{}, cancel{};
    GetWindowRect(GetDlgItem(window, AddFilesQuestion::kYesButton), &yes);
    GetWindowRect(GetDlgItem(window, AddFilesQuestion::kNoButton), &no);
    GetWindowRect(GetDlgItem(window, AddFilesQuestion::kCancelButton), &cancel);
    // Only the order of the left edges is compared. It differs on purpose from the tab order
    // above, where いいえ comes before はい.
    EXPECT_LT(yes.left, no.left);
    EXPECT_LT(no.left, cancel.left);

    // A second show brings no second window.
    question.show_centred(nullptr);
    EXPECT_EQ(question.window(), window);
    EXPECT_TRUE(answers.empty());
}

TEST(AddFilesQuestion, EscAndTheSystemsCloseLeaveItOpenAndAnswerNothing) {
    std::vector<AddFilesAnswer> answers;
    AddFilesQuestion question([&](AddFilesAnswer a) { answers.push_back(a); });
    question.show_centred(nullptr);
    HWND window = question.window();
    ASSERT_NE(window, nullptr);
    // The dialog manager turns Esc into a cancel command for the dialog, so this is a different
    // route from the two close messages below. Those are sent, not posted, and have been dealt
    // with by the time the window is checked.
    press_key(window, VK_ESCAPE);
    SendMessageW(window, WM_CLOSE, 0, 0);
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(question.window(), window);
    EXPECT_TRUE(answers.empty());
}

// Enter and Space press the focused button, and only that one: no button is
// the default, so Enter after Tab answers with the button Tab reached.
TEST(AddFilesQuestion, EnterAndSpacePressTheFocusedButton) {
    // The tabs count from いいえ, which has the first focus: 0 stays on it, 1 reaches はい, 2 reaches
    // キャンセル.
    struct Case {
        int tabs;
        WPARAM key;
        AddFilesAnswer expected;
    };
    for (const Case& c : {Case{0, VK_RETURN, AddFilesAnswer::No}, Case{1, VK_RETURN, AddFilesAnswer::Yes},
                          Case{2, VK_RETURN, AddFilesAnswer::Cancel}, Case{0, VK_SPACE, AddFilesAnswer::No},
                          Case{1, VK_SPACE, AddFilesAnswer::Yes}}) {
        SCOPED_TRACE("tabs " + std::to_string(c.tabs) + ", key " + std::to_string(c.key));
        std::vector<AddFilesAnswer> answers;
        AddFilesQuestion question([&](AddFilesAnswer a) {
            answers.push_back(a);
            // The window goes away inside its own answer callback, while press_key is still
            // sending the rest of the keystroke. The question has to bear being dismissed at that
            // point.
            question.dismiss();  // as the session has it closed
        });
        question.show_centred(nullptr);
        HWND window = question.window();
        ASSERT_NE(window, nullptr);
        for (int i = 0; i < c.tabs; ++i) press_key(window, VK_TAB);
        press_key(window, c.key);
        // The whole list is compared, so a second answer from the same keystroke would fail as
        // surely as a wrong one.
        EXPECT_EQ(answers, std::vector<AddFilesAnswer>{c.expected});
        EXPECT_EQ(question.window(), nullptr);
        EXPECT_FALSE(IsWindow(window));
    }
}

/// A session over a settings file in a folder of its own, with the options
/// window following the model as the main window has it.
class OptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id and the test's name keep tests that run side by side out of each other's
        // settings file.
        folder_ = std::filesystem::path(temp) /
                  ("korimba-options-" + std::to_string(GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an interrupted run is emptied first;
        // an old settings file would change what start finds.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "Desktop");
        desktop_ = utf8((folder_ / "Desktop").wstring());
        SessionEnvironment environment;
        environment.settings_path = utf8((folder_ / "TOVEN.ini").wstring());
        environment.desktop_folder = [this] { return desktop_; };
        // A fixed clock keeps the results independent of the day the tests run.
        environment.now = [] { return platform::CivilTime{2026, 12, 1, 12, 0, 0}; };
        environment.clipboard = &clipboard_;
        session_ = std::make_unique<Session>(view_, environment);
        window_ = std::make_unique<OptionsWindow>(*session_);
        // Set once window_ exists, because the callback uses it, and before start, so that changes
        // made during the startup reach the window too.
        session_->options().on_change = [this] { window_->render(); };
        // No settings file exists yet, so this start creates it. Tests that compare the stored
        // text before and after rely on that.
        session_->start(SettingsUse::CreateIfMissing);
    }
    void TearDown() override {
        // The callback goes first, since it would call render on a window that the next line
        // destroys. The window then goes before the session it was built on.
        session_->options().on_change = nullptr;
        window_.reset();
        session_.reset();
        std::error_code ignored;
        // The error code form does not throw, so a file still held open cannot turn a passed test
        // into a failure.
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string settings_text() const {
        // Binary mode keeps the CR LF as stored. A missing file reads as an empty string.
        std::ifstream in(folder_ / "TOVEN.ini", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_settings(const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next step reads it. Earlier content is replaced.
        std::ofstream(folder_ / "TOVEN.ini", std::ios::binary) << text;
    }
    HWND item(int id) const { return GetDlgItem(window_->window(), id); }
    // This asks the control, not the model, so comparing it with the draft shows whether render
    // kept the two in step.
    bool ticked(int id) const { return SendMessageW(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // BM_CLICK is sent, so the control, the model and the render that follows are done when it
    // returns.
    void click(int id) const { SendMessageW(item(id), BM_CLICK, 0, 0); }

    std::filesystem::path folder_;
    std::string desktop_;
    // The clipboard and the view are handed to the session, so they are declared before it and are
    // destroyed after it.
    platform::MemoryClipboard clipboard_;
    testing::RecordingView view_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<OptionsWindow> window_;
};

TEST_F(OptionsWindowTest, HasNoWindowUntilOpenedThenOneWithNoControlBoxAndOKFocused) {
    // The startup made the dialog hidden: no window for it.
    EXPECT_TRUE(session_->options().exists());
    EXPECT_EQ(window_->window(), nullptr);
    session_->open_options();
    HWND window = window_->window();
    ASSERT_NE(window, nullptr) << "no window: the tests need a display driver (Wine's null driver)";
    EXPECT_EQ(text_of(window), L"Korimba - オプション");
    EXPECT_EQ(style_of(window) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // 4680 x 3120 twips: 312 x 208 pixels at 96 dpi.
    const UINT dpi = window_dpi(window);
    EXPECT_EQ(client_size(window).cx, twips_to_pixels(4680, dpi));
    EXPECT_EQ(client_size(window).cy, twips_to_pixels(3120, dpi));

    EXPECT_EQ(GetFocus(), item(OptionsWindow::kOkButton));
    // The path field, the browse button (the designated place is off) and
    // "ファイルの追加確認をしない" (no automatic quit) are passed over; of the
    // two options, Tab reaches the selected one, as in every Windows dialog,
    // and the arrow keys move to the other.
    EXPECT_EQ(tab_cycle(window), (std::vector<int>{OptionsWindow::kOkButton, OptionsWindow::kCancelButton,
                                                   OptionsWindow::kSavePlaceBox, OptionsWindow::kQuitBox,
                                                   OptionsWindow::kPlaylistOption}));
    // This message moves the focus through the dialog manager, which also keeps its button states
    // right; a plain SetFocus would skip that.
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(OptionsWindow::kPlaylistOption)), TRUE);
    press_key(window, VK_RIGHT);
    EXPECT_EQ(GetFocus(), item(OptionsWindow::kHtmlOption));
    EXPECT_EQ(session_->options().format(), OutputFormat::Playlist);  // moving the focus selects nothing
    press_key(window, VK_SPACE);
    EXPECT_EQ(session_->options().format(), OutputFormat::HtmlList);
    EXPECT_EQ(session_->state().format, OutputFormat::Playlist);  // the draft only, until OK
    EXPECT_TRUE(ticked(OptionsWindow::kHtmlOption));
    EXPECT_FALSE(ticked(OptionsWindow::kPlaylistOption));
    // Opening it again brings no second window.
    session_->open_options();
    EXPECT_EQ(window_->window(), window);
}

TEST_F(OptionsWindowTest, ShowsTheStoredSettingsAndFollowsEveryReaction) {
    // The file is replaced after the session has started, so the values checked below can only
    // come from open_options reading it again.
    write_settings("1,\"C:\\music\\list.m3u\",1,1,0\r\n");
    session_->open_options();
    ASSERT_NE(window_->window(), nullptr);
    EXPECT_TRUE(ticked(OptionsWindow::kSavePlaceBox));
    EXPECT_TRUE(ticked(OptionsWindow::kQuitBox));
    EXPECT_TRUE(ticked(OptionsWindow::kSkipQuestionBox));
    EXPECT_FALSE(ticked(OptionsWindow::kPlaylistOption));
    EXPECT_TRUE(ticked(OptionsWindow::kHtmlOption));
    EXPECT_EQ(text_of(item(OptionsWindow::kPathField)), L"C:\\music\\list.m3u");
    EXPECT_TRUE(IsWindowEnabled(item(OptionsWindow::kBrowseButton)));
    EXPECT_TRUE(IsWindowEnabled(item(OptionsWindow::kSkipQuestionBox)));

    // Each step gives the state of the whole dialog after its click, and the clicks add up, so the
    // order of the steps matters. The fourth, for example, ticks 自動終了 again and finds the skip box
    // enabled with the tick it had before the first.
    struct Step {
        int click;
        bool save_place, quit, skip, skip_enabled, browse;
        OutputFormat format;
    };
    // Unticking "自動終了" disables the skip box but keeps its tick; the path
    // field stays disabled whatever the designated place says.
    for (const Step& step : {Step{OptionsWindow::kQuitBox, true, false, true, false, true, OutputFormat::HtmlList},
                             Step{OptionsWindow::kSavePlaceBox, false, false, true, false, false, OutputFormat::HtmlList},
                             Step{OptionsWindow::kPlaylistOption, false, false, true, false, false, OutputFormat::Playlist},
                             Step{OptionsWindow::kQuitBox, false, true, true, true, false, OutputFormat::Playlist},
                             Step{OptionsWindow::kSkipQuestionBox, false, true, false, true, false, OutputFormat::Playlist},
                             Step{OptionsWindow::kHtmlOption, false, true, false, true, false, OutputFormat::HtmlList},
                             Step{OptionsWindow::kSavePlaceBox, true, true, false, true, true, OutputFormat::HtmlList}}) {
        SCOPED_TRACE("click " + std::to_string(step.click));
        click(step.click);
        const OptionsModel& draft = session_->options();
        EXPECT_EQ(draft.save_to_chosen_place(), step.save_place);
        EXPECT_EQ(draft.quit_after_output(), step.quit);
        EXPECT_EQ(draft.skip_add_question(), step.skip);
        EXPECT_EQ(draft.format(), step.format);
        // The program state is what was read until OK commits the draft.
        const ProgramState& state = session_->state();
        EXPECT_TRUE(state.use_save_path);
        EXPECT_TRUE(state.quit_after_output);
        EXPECT_TRUE(state.skip_add_question);
        EXPECT_EQ(state.format, OutputFormat::HtmlList);
        EXPECT_EQ(ticked(OptionsWindow::kSavePlaceBox), step.save_place);
        EXPECT_EQ(ticked(OptionsWindow::kQuitBox), step.quit);
        EXPECT_EQ(ticked(OptionsWindow::kSkipQuestionBox), step.skip);
        EXPECT_EQ(IsWindowEnabled(item(OptionsWindow::kSkipQuestionBox)) != FALSE, step.skip_enabled);
        // The browse button follows the designated place alone: off after the second step, on
        // again after the last.
        EXPECT_EQ(IsWindowEnabled(item(OptionsWindow::kBrowseButton)) != FALSE, step.browse);
        EXPECT_EQ(ticked(OptionsWindow::kPlaylistOption), step.format == OutputFormat::Playlist);
        EXPECT_EQ(ticked(OptionsWindow::kHtmlOption), step.format == OutputFormat::HtmlList);
        EXPECT_FALSE(IsWindowEnabled(item(OptionsWindow::kPathField)));
    }
    click(OptionsWindow::kOkButton);
    // The designated place and the quit box were switched off and on again, and the format went to
    // the playlist and back. Only skip_add_question ends different from the file, so it is the
    // value that proves OK committed the draft.
    const ProgramState& state = session_->state();
    EXPECT_TRUE(state.use_save_path);
    EXPECT_TRUE(state.quit_after_output);
    EXPECT_FALSE(state.skip_add_question);
    EXPECT_EQ(state.format, OutputFormat::HtmlList);
}

// The path field's background says whether the designated place is on.
TEST_F(OptionsWindowTest, PathFieldBackgroundFollowsTheDesignatedPlace) {
    session_->open_options();
    ASSERT_NE(window_->window(), nullptr);
    // Asks for the colour the way the control does before it paints. A disabled edit field sends
    // WM_CTLCOLORSTATIC to its dialog, which sets the background colour in the device context and
    // returns a brush for the rest of the field.
    const auto background = [this] {
        HDC dc = GetDC(item(OptionsWindow::kPathField));
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(window_->window(), WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(item(OptionsWindow::kPathField))));
        // Read before the release, after which the context is no longer ours to ask.
        const COLORREF colour = GetBkColor(dc);
        ReleaseDC(item(OptionsWindow::kPathField), dc);
        EXPECT_NE(brush, nullptr);
        return colour;
    };
    EXPECT_EQ(background(), GetSysColor(COLOR_BTNFACE));
    click(OptionsWindow::kSavePlaceBox);
    EXPECT_EQ(background(), GetSysColor(COLOR_WINDOW));
    click(OptionsWindow::kSavePlaceBox);
    EXPECT_EQ(background(), GetSysColor(COLOR_BTNFACE));
}

TEST_F(OptionsWindowTest, OKStoresAndClosesCancelAndEscCloseWithoutStoring) {
    const std::string stored = settings_text();
    ASSERT_FALSE(stored.empty());
    struct Case {
        const char* name;
        bool by_key;  // Tab to the button and Enter, or Esc for Cancel
        int button;
        bool stores;
    };
    for (const Case& c : {Case{"Cancel", false, OptionsWindow::kCancelButton, false},
                          Case{"Esc", true, OptionsWindow::kCancelButton, false},
                          Case{"OK", false, OptionsWindow::kOkButton, true},
                          Case{"Enter on OK", true, OptionsWindow::kOkButton, true}}) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same file with the playlist selected, so that the click on
        // the HTML option is a real change even after an OK case has stored it.
        write_settings(stored);
        session_->open_options();
        HWND window = window_->window();
        ASSERT_NE(window, nullptr);
        click(OptionsWindow::kHtmlOption);
        if (!c.by_key) {
            click(c.button);
        } else if (c.button == OptionsWindow::kCancelButton) {
            press_key(window, VK_ESCAPE);
        } else {
            // The click on the option can have taken the focus from OK, and Enter presses only the
            // focused button, so the focus is put back first.
            SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(c.button)), TRUE);
            press_key(window, VK_RETURN);
        }
        EXPECT_EQ(window_->window(), nullptr);
        EXPECT_FALSE(IsWindow(window));
        // Closing drops the draft model as well as the window, whichever way the dialog was
        // closed.
        EXPECT_FALSE(session_->options().exists());
        EXPECT_EQ(settings_text() != stored, c.stores) << settings_text();
        // Cancel and Esc drop the click; OK makes it govern the next output.
        EXPECT_EQ(session_->state().format, c.stores ? OutputFormat::HtmlList : OutputFormat::Playlist);
    }
}

// Enter presses only a focused push button: on a tick box it does nothing
// (no OK behind the user's back), and it never ticks the box either.
TEST_F(OptionsWindowTest, EnterOnATickBoxPressesNothing) {
    const std::string stored = settings_text();
    session_->open_options();
    HWND window = window_->window();
    ASSERT_NE(window, nullptr);
    press_key(window, VK_TAB);
    press_key(window, VK_TAB);
    // Two Tabs lead from OK over キャンセル to the first tick box. If the order changes the test stops
    // here, since Enter on a push button would prove nothing.
    ASSERT_EQ(GetFocus(), item(OptionsWindow::kSavePlaceBox));
    press_key(window, VK_RETURN);
    EXPECT_EQ(window_->window(), window);
    EXPECT_EQ(settings_text(), stored);
    EXPECT_FALSE(ticked(OptionsWindow::kSavePlaceBox));
    // Space on the same box does tick it, which shows that keys reach the box and that Enter was
    // really ignored.
    press_key(window, VK_SPACE);
    EXPECT_TRUE(ticked(OptionsWindow::kSavePlaceBox));
    EXPECT_TRUE(session_->options().save_to_chosen_place());
    EXPECT_FALSE(session_->state().use_save_path);  // the draft only, until OK
}

TEST_F(OptionsWindowTest, OKWithAnEmptyPathFieldTellsAndStaysOpen) {
    session_->open_options();
    ASSERT_NE(window_->window(), nullptr);
    // The path field is always disabled, so the text is emptied through the model. The designated
    // place is not ticked here: OK asks for a path even while it is off.
    session_->options().set_path_text("");
    // Read after the path was emptied, so the comparison at the end shows that neither OK nor the
    // notice wrote anything.
    const std::string stored = settings_text();
    click(OptionsWindow::kOkButton);
    ASSERT_EQ(view_.told(Notice::Kind::OptionsNeedPath).size(), 1u);
    EXPECT_NE(window_->window(), nullptr);
    EXPECT_EQ(settings_text(), stored);
}

TEST_F(OptionsWindowTest, BrowseAsksTheSessionAndShowsTheChosenFile) {
    session_->open_options();
    ASSERT_NE(window_->window(), nullptr);
    // The browse button is enabled only while the designated place is on.
    click(OptionsWindow::kSavePlaceBox);
    // The answer is queued beforehand because the click runs the whole exchange, question and
    // reply, before it returns.
    view_.answers.push_back("C:\\x\\list");
    click(OptionsWindow::kBrowseButton);
    ASSERT_EQ(view_.requests.size(), 1u);
    // The chosen name had no extension; with the playlist format selected the field shows it with
    // ".m3u" added.
    EXPECT_EQ(text_of(item(OptionsWindow::kPathField)), L"C:\\x\\list.m3u");
}

TEST(AboutWindow, ListsTheCoresPatternsOnceEachTimeItOpens) {
    AboutWindow about;
    const std::vector<std::string> patterns = about_box_patterns();
    // The count is fixed here and in the list checks below, so a type added to the core's patterns
    // needs all of them changed.
    ASSERT_EQ(patterns.size(), 33u);
    // The second round opens the box again after a close. A list that was filled without starting
    // afresh would then hold 66 lines.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        about.open(nullptr);
        about.open(nullptr);  // the open box comes forward; nothing is added
        HWND window = about.window();
        ASSERT_NE(window, nullptr) << "no window: the tests need a display driver (Wine's null driver)";
        HWND list = GetDlgItem(window, AboutWindow::kTypesList);
        ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 33);
        for (int i = 0; i < 33; ++i) {
            // LB_GETTEXT is given no buffer size, so the array must be long enough for any entry
            // and its null. The patterns are short: "*.aif" takes six characters.
            wchar_t item[32] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            EXPECT_EQ(utf8(item), patterns[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(patterns.front(), "*.aif");
        EXPECT_EQ(patterns.back(), "*.wmv");
        about.close();
        EXPECT_EQ(about.window(), nullptr);
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST(AboutWindow, HasACloseBoxAndOKFirstAndClosesByOKEscOrTheCloseBox) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing; each gets
        // the window as its argument.
        void (*close)(HWND window);
    };
    for (const Case& c : {Case{"Enter on OK", [](HWND w) { press_key(w, VK_RETURN); }},
                          Case{"Esc", [](HWND w) { press_key(w, VK_ESCAPE); }},
                          Case{"close box", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }}}) {
        SCOPED_TRACE(c.name);
        AboutWindow about;
        about.open(nullptr);
        HWND window = about.window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text_of(window), L"Korimba - バージョン情報");
        // The same mask as for the other dialogs, but here exactly one bit must be set: a close
        // box without minimise, maximise or a sizing border.
        EXPECT_EQ(style_of(window) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), WS_SYSMENU);
        EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        // 5025 x 1875 twips (335 x 125 pixels at 96 dpi), and wider by what
        // the version needs where it runs past the edge.
        const UINT dpi = window_dpi(window);
        EXPECT_GE(client_size(window).cx, twips_to_pixels(5025, dpi));
        // The allowance of 150 twips is 10 pixels at 96 dpi, so there the width may lie between
        // 335 and 345 pixels.
        EXPECT_LE(client_size(window).cx, twips_to_pixels(5025 + 150, dpi));
        EXPECT_EQ(client_size(window).cy, twips_to_pixels(1875, dpi));
        // The version is written out here and has to be changed together with the program's.
        EXPECT_EQ(text_of(GetDlgItem(window, AboutWindow::kVersionLabel)), L"Version 1.20");
        EXPECT_EQ(GetFocus(), GetDlgItem(window, AboutWindow::kOkButton));
        EXPECT_EQ(tab_cycle(window), (std::vector<int>{AboutWindow::kOkButton, AboutWindow::kTypesList}));
        c.close(window);
        EXPECT_EQ(about.window(), nullptr);
        EXPECT_FALSE(IsWindow(window));
    }
}

// Owned by the window it opens over: no button of its own in the taskbar.
TEST(AboutWindow, IsOwnedByTheWindowItOpensOver) {
    // A bare popup serves as the main window. It has to be a top-level window, because Windows
    // does not let a child window own another.
    HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    AboutWindow about;
    about.open(main);
    ASSERT_NE(about.window(), nullptr);
    EXPECT_EQ(GetWindow(about.window(), GW_OWNER), main);
    // This style would force a taskbar button even on an owned window, so ownership alone is not
    // enough.
    EXPECT_FALSE(GetWindowLongPtrW(about.window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // Destroying an owner destroys the windows it owns too, so the box is closed by its own method
    // first.
    about.close();
    DestroyWindow(main);
}

}  // namespace
}  // namespace korimba::winapp
