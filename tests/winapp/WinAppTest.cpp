// The native main window and the single-instance step in-process under Wine,
// on the display of tests/winapp/unit.sh: what the end-to-end flows cannot
// see at once (the layout, the menu, each animation step, drops on a label,
// the exit sequence, a running instance that does not answer).
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/windowing/HandOver.h"
#include "core/session/UserTexts.h"
#include "tests/core/TempTree.h"
#include "tests/support/MemoryClipboard.h"
#include "winapp/Layout.h"
#include "winapp/MainWindow.h"
#include "winapp/MessageLoop.h"
#include "winapp/SingleInstance.h"
#include "winapp/SystemDialogs.h"

namespace korimba::winapp {
namespace {

using korimba::testing::TempTree;

std::wstring text_of(HWND window) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, 256);
    return buffer;
}

// Shown itself, whether or not the window it is in is shown yet.
bool shown(HWND control) { return (::GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

// The rectangle of `control` in its parent's client area.
RECT place_of(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A drop of `paths` as the shell hands it to a window: DROPFILES and the
// wide names, each ended by a NUL, the list by another.
HDROP drop_of(const std::vector<std::string>& paths) {
    std::wstring names;
    for (const std::string& path : paths) names += wide(path) + L'\0';
    names += L'\0';
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Runs the waiting messages until `done` says so (bounded: 60 s of rounds).
template <typename Done>
bool pump_until(Done done) {
    for (int round = 0; round < 6000 && !done(); ++round) {
        run_waiting_messages();
        if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window.startup({}, home.root()); }
    void TearDown() override {
        // What the exit sequence posted is not for the next case.
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    SessionEnvironment environment() {
        SessionEnvironment e;
        e.settings_path = home.path("TOVEN.ini");
        e.desktop_folder = [this] { return home.folder("Desktop"); };
        e.now = [] { return platform::CivilTime{1992, 9, 27, 0, 0, 0}; };
        e.clipboard = &clipboard;
        return e;
    }
    HWND control(int id) const { return ::GetDlgItem(window.window(), id); }
    void tick() { ::SendMessageW(window.window(), WM_TIMER, MainWindow::kStatusTimer, 0); }

    TempTree home;
    TempTree tree;
    platform::MemoryClipboard clipboard;
    MainWindow window{environment()};
};

TEST_F(MainWindowTest, IsAFixedTopmostWindowWithTheControlsInTheirPlaces) {
    HWND main = window.window();
    EXPECT_EQ(text_of(main), wide(kCaptionIdle));
    const UINT dpi = window_dpi(main);
    RECT client{};
    ::GetClientRect(main, &client);
    EXPECT_EQ(client.right, twips_to_pixels(1680, dpi));
    EXPECT_EQ(client.bottom, twips_to_pixels(915, dpi));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(main, GWL_STYLE));
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(main, GWL_EXSTYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u) << "a fixed border, no minimise or maximise";
    EXPECT_NE(extended & WS_EX_TOPMOST, 0u);
    EXPECT_NE(extended & WS_EX_ACCEPTFILES, 0u);

    struct Expected {
        int id;
        int left, top, width, height;  // twips
        const wchar_t* text;
        bool shown;
        bool takes_drops;
    };
    const Expected controls[] = {
        {MainWindow::kDropFrame, 0, 0, 1695, 855, L"", true, true},
        {MainWindow::kDropHintFirstLine, 240, 240, 1335, 255, L"ここにファイルを", true, true},
        {MainWindow::kDropHintSecondLine, 360, 480, 1215, 255, L"落とすがいい", true, true},
        {MainWindow::kStatusFrame, 0, 0, 1695, 855, L"", false, false},
        {MainWindow::kStatusLabel, 120, 360, 1455, 255, L"", false, false},
    };
    for (const Expected& c : controls) {
        HWND child = control(c.id);
        ASSERT_NE(child, nullptr) << c.id;
        const RECT rect = place_of(child);
        EXPECT_EQ(rect.left, twips_to_pixels(c.left, dpi)) << c.id;
        EXPECT_EQ(rect.top, twips_to_pixels(c.top, dpi)) << c.id;
        EXPECT_EQ(rect.right - rect.left, twips_to_pixels(c.width, dpi)) << c.id;
        EXPECT_EQ(rect.bottom - rect.top, twips_to_pixels(c.height, dpi)) << c.id;
        EXPECT_EQ(text_of(child), c.text) << c.id;
        EXPECT_EQ(shown(child), c.shown) << c.id;
        EXPECT_EQ((::GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0, c.takes_drops) << c.id;
    }
}

TEST_F(MainWindowTest, MovedToAMonitorOfAnotherDpiItLaysItselfOutAgain) {
    HWND main = window.window();
    const UINT dpi = window_dpi(main) == 192 ? 96 : 192;
    RECT suggested{};
    ::GetWindowRect(main, &suggested);
    ::SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    ::GetClientRect(main, &client);
    EXPECT_EQ(client.right, twips_to_pixels(1680, dpi));
    EXPECT_EQ(client.bottom, twips_to_pixels(915, dpi));
    const RECT label = place_of(control(MainWindow::kStatusLabel));
    EXPECT_EQ(label.left, twips_to_pixels(120, dpi));
    EXPECT_EQ(label.right - label.left, twips_to_pixels(1455, dpi));
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control(MainWindow::kStatusLabel), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -::MulDiv(9, static_cast<int>(dpi), 72)) << "9 points at the new DPI";
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

TEST_F(MainWindowTest, TheMenuHoldsTheShownItemsAndTheCheckFollowsAlwaysOnTop) {
    HMENU menu = window.popup_menu();
    const std::vector<std::wstring> expected{L"常に手前に表示", L"", L"オプション", L"", L"ヘルプ", L"", L"終了"};
    ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(expected.size()));
    for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
        wchar_t caption[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
        EXPECT_EQ(caption, expected[static_cast<std::size_t>(i)]) << i;
    }
    wchar_t about[64] = {};
    ::GetMenuStringW(::GetSubMenu(menu, 4), 0, about, 64, MF_BYPOSITION);
    EXPECT_STREQ(about, L"ﾊﾞｰｼﾞｮﾝ情報");

    const auto checked = [&] { return (::GetMenuState(menu, MainWindow::kAlwaysOnTopItem, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    const auto topmost = [&] { return (::GetWindowLongPtrW(window.window(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    EXPECT_TRUE(checked());
    window.set_always_on_top(false);  // the first choice: behind all others, unchecked
    EXPECT_FALSE(checked());
    EXPECT_FALSE(topmost());
    window.set_always_on_top(true);  // the second: on top again, checked
    EXPECT_TRUE(checked());
    EXPECT_TRUE(topmost());
}

TEST_F(MainWindowTest, TheStatusFrameComesUpAtTheFirstTickAndCyclesThroughFourStates) {
    window.show_caption(kCaptionSearching);
    window.show_status(StatusDisplay::Searching);
    std::vector<std::wstring> seen;
    for (int i = 0; i < 5; ++i) {
        tick();
        seen.push_back(text_of(control(MainWindow::kStatusLabel)));
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"", L"検\u3000\u3000", L"検索\u3000", L"検索中", L""}));
    EXPECT_TRUE(shown(control(MainWindow::kStatusFrame)));
    EXPECT_TRUE(shown(control(MainWindow::kStatusLabel)));
    EXPECT_FALSE(shown(control(MainWindow::kDropHintFirstLine))) << "the status frame covers the drop frame";

    window.show_status(StatusDisplay::Written);
    tick();  // a late tick leaves the completion text
    EXPECT_EQ(text_of(control(MainWindow::kStatusLabel)), L"出力完了!!");
    window.show_status(StatusDisplay::Resting);
    EXPECT_FALSE(shown(control(MainWindow::kStatusFrame)));
    EXPECT_FALSE(shown(control(MainWindow::kStatusLabel)));
    EXPECT_TRUE(shown(control(MainWindow::kDropHintSecondLine)));
}

TEST_F(MainWindowTest, FilesDroppedOnALabelAreTakenInAndTheExitSequenceClosesTheQuestion) {
    const std::vector<std::string> dropped{tree.file("曲 2.mp3"), tree.file("アルバム/曲 1.mp3")};
    ::SendMessageW(control(MainWindow::kDropHintFirstLine), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(drop_of(dropped)), 0);
    ASSERT_TRUE(pump_until([&] { return window.question_window() != nullptr; })) << "the drop was not taken in";
    ASSERT_EQ(window.session().candidates().size(), 2u);
    std::vector<std::string> taken(window.session().taken_paths().rbegin(), window.session().taken_paths().rend());
    EXPECT_EQ(taken, dropped) << "in the order dropped, as UTF-8";

    window.exit_sequence();
    window.exit_sequence();  // ends once
    EXPECT_TRUE(window.ended());
    EXPECT_EQ(window.question_window(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(window.window()));
    MSG message{};
    EXPECT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the message loop is told to end";
}

// The question opens over the main window: a drop on it joins the collection it asks about.
TEST_F(MainWindowTest, FilesDroppedOnTheQuestionJoinItsCollection) {
    const std::string first = tree.file("一/a.mp3");
    const std::string second = tree.file("二/b.mp3");
    ::SendMessageW(window.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of({tree.path("一")})), 0);
    ASSERT_TRUE(pump_until([&] { return window.question_window() != nullptr; })) << "the drop was not taken in";
    const HWND question = window.question_window();
    ::SendMessageW(question, WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of({tree.path("二")})), 0);
    ASSERT_TRUE(pump_until([&] { return window.session().candidates().size() == 2; })) << "the drop on the question was lost";
    EXPECT_EQ(window.session().candidates().entries(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(window.question_window(), question) << "the one question stays";
    EXPECT_NE(::GetWindowLongPtrW(question, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "it takes drops";
}

// What a message box of the window was given, and what the session did meanwhile.
struct BoxDrops {
    MainWindow* window = nullptr;
    std::wstring title;
    std::vector<std::string> on_box;   // dropped on the box
    std::vector<std::string> on_main;  // dropped on the main window, which the box holds still
    HWND box = nullptr;
    bool box_takes_drops = false;
    bool taken_while_open = false;
    int ticks = 0;
};
BoxDrops* box_drops = nullptr;

BOOL CALLBACK find_box(HWND candidate, LPARAM) {
    wchar_t class_name[16] = {};
    ::GetClassNameW(candidate, class_name, 16);
    if (!::IsWindowVisible(candidate) || std::wstring(class_name) != L"#32770" || text_of(candidate) != box_drops->title)
        return TRUE;
    box_drops->box = candidate;
    return FALSE;
}

// Runs inside the box's own message loop: the drops at the first tick that
// finds the box, the look and the box's OK at the next. A timer comes only
// when no posted message waits, so what the drops posted has been handled by
// then. Bounded: a box that never comes ends the look after 60 s.
void CALLBACK drop_on_box(HWND, UINT, UINT_PTR timer, DWORD) {
    BoxDrops& seen = *box_drops;
    if (++seen.ticks > 600) {
        ::KillTimer(nullptr, timer);
        return;
    }
    if (seen.box == nullptr) {
        ::EnumThreadWindows(::GetCurrentThreadId(), find_box, 0);
        if (seen.box == nullptr) return;
        seen.box_takes_drops = (::GetWindowLongPtrW(seen.box, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
        ::SendMessageW(seen.box, WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(seen.on_box)), 0);
        ::SendMessageW(seen.window->window(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(seen.on_main)), 0);
        return;
    }
    ::KillTimer(nullptr, timer);
    const Session& session = seen.window->session();
    seen.taken_while_open = session.session_state() != SessionState::Idle || !session.taken_paths().empty() ||
                            seen.window->question_window() != nullptr;
    ::PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
}

// A message box takes drops, as the main window does; what is dropped on
// either while it is open is taken in, in the order dropped, once it has closed.
TEST_F(MainWindowTest, FilesDroppedWhileAMessageBoxIsOpenAreTakenInOnceItCloses) {
    const std::string first = tree.file("一/a.mp3");
    const std::string second = tree.file("二/b.mp3");
    const Notice notice(Notice::Kind::NoOutputPath);
    BoxDrops seen;
    seen.window = &window;
    seen.title = wide(notice.title());
    seen.on_box = {tree.path("一")};
    seen.on_main = {tree.path("二")};
    box_drops = &seen;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, drop_on_box);
    window.tell(notice);
    ::KillTimer(nullptr, timer);
    box_drops = nullptr;
    ASSERT_NE(seen.box, nullptr) << "no message box";
    EXPECT_TRUE(seen.box_takes_drops);
    EXPECT_FALSE(seen.taken_while_open) << "a drop was taken in while the box was open";
    ASSERT_TRUE(pump_until([&] { return window.session().candidates().size() == 2; }))
        << "the drops were not taken in after the box closed";
    EXPECT_EQ(window.session().candidates().entries(), (std::vector<std::string>{first, second}));
    EXPECT_NE(window.question_window(), nullptr);
}

// A search that ends when the test says so.
class ScriptedSearch final : public RunningSearch {
public:
    bool wait_for(std::chrono::milliseconds) override { return ended; }
    SearchProgress collect() override {
        ++collects;
        return {};
    }
    void on_end(std::function<void()> wake) override { wake_ = std::move(wake); }
    void end() {
        ended = true;
        if (wake_) wake_();
    }
    bool ended = false;
    int collects = 0;

private:
    std::function<void()> wake_;
};

ScriptedSearch* scripted = nullptr;
int test_ticks = 0;

// While the window waits for a long search, its collect timer moves what was
// found into the candidate list again and again: without it, nothing found
// would show until the search ended.
TEST_F(MainWindowTest, ALongSearchIsCollectedWhileTheWindowWaits) {
    ScriptedSearch search;
    scripted = &search;
    test_ticks = 0;
    // The search ends once it has been collected twice (or, failing that, after many rounds).
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (scripted->collects >= 2 || ++test_ticks > 3000) scripted->end();
    });
    window.wait_for_search(search);
    ::KillTimer(nullptr, timer);
    scripted = nullptr;
    EXPECT_TRUE(search.ended);
    EXPECT_GE(search.collects, 2) << "no collect while the search ran";
}

// A quit posted while the output step lets its events run (the exit
// sequence, or the system ending the session) stays for the message loop:
// swallowed, the program would go on running with no window.
TEST_F(MainWindowTest, AQuitDuringTheOutputStepsEventsReachesTheMessageLoop) {
    ::PostQuitMessage(7);
    window.let_events_run({});
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the quit was swallowed";
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(run_message_loop(), 7) << "the loop ends with the quit's status";
}

// Another instance's mutex, held by the test: no window of it will answer.
class HeldMutex {
public:
    HeldMutex() : mutex_(::CreateMutexW(nullptr, FALSE, SingleInstance::mutex_name().c_str())) {}
    ~HeldMutex() { ::CloseHandle(mutex_); }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;

private:
    HANDLE mutex_;
};

TEST(SingleInstance, ALaterStartThatIsNotAnsweredOrHasTooMuchEndsWithoutHandingOver) {
    const HeldMutex running;
    {
        SingleInstance later(200);
        EXPECT_EQ(later.start({"a.mp3"}, "C:\\"), SingleInstance::Role::Unreachable);
        EXPECT_FALSE(later.error().empty());
    }
    {
        SingleInstance later(200);
        EXPECT_EQ(later.start({std::string(kMostHandOverBytes, 'a')}, "C:\\"), SingleInstance::Role::TooLarge);
    }
}

TEST(SingleInstance, TheFirstStartRunsAndAnotherOneFindsItTaken) {
    SingleInstance first;
    ASSERT_EQ(first.start({}, "C:\\"), SingleInstance::Role::Primary);
    // A start in the same process is no other start of the user: nothing answers it.
    SingleInstance second(200);
    EXPECT_EQ(second.start({"a.mp3"}, "C:\\"), SingleInstance::Role::Unreachable);
}

}  // namespace
}  // namespace korimba::winapp

namespace korimba::winapp {
namespace {

// The save dialog, found by its title among this thread's windows while it
// runs its own loop, and cancelled from a timer there.
struct SaveDialogSeen {
    std::wstring wanted;  // the request's title
    std::wstring title;
    int tries = 0;
};
SaveDialogSeen* seen_dialog = nullptr;

BOOL CALLBACK note_dialog(HWND window, LPARAM) {
    if (!::IsWindowVisible(window) || text_of(window) != seen_dialog->wanted) return TRUE;
    seen_dialog->title = text_of(window);
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
}

void CALLBACK look_for_dialog(HWND, UINT, UINT_PTR timer, DWORD) {
    // Bounded: a dialog that never comes ends the look after 60 s.
    if (!seen_dialog->title.empty() || ++seen_dialog->tries > 600) {
        ::KillTimer(nullptr, timer);
        return;
    }
    ::EnumThreadWindows(::GetCurrentThreadId(), note_dialog, 0);
}

TEST(SaveDialog, OpensWithTheRequestsTitleAndCancelChoosesNothing) {
    // A title of the test's own: the system's dialog has "名前を付けて保存" of its own too.
    SaveFileRequest request;
    request.title = "保存先のテスト";
    request.initial_folder = "C:\\";
    SaveDialogSeen seen;
    seen.wanted = wide(request.title);
    seen_dialog = &seen;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, look_for_dialog);
    const std::optional<std::string> chosen = choose_save_file(nullptr, request);
    ::KillTimer(nullptr, timer);
    seen_dialog = nullptr;
    EXPECT_EQ(seen.title, seen.wanted);
    EXPECT_FALSE(chosen.has_value());
}

}  // namespace
}  // namespace korimba::winapp
