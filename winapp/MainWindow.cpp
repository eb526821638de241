#include "winapp/MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <chrono>

#include "core/windowing/ClearPlace.h"
#include "core/windowing/StatusAnimation.h"
#include "core/session/UserTexts.h"
#include "winapp/Layout.h"
#include "winapp/MessageLoop.h"
#include "winapp/SystemDialogs.h"

namespace korimba::winapp {
namespace {

// The program's icon: resource 1 (winapp/korimba.rc).
constexpr int kIconResource = 1;

// The search has ended (posted from the search's thread); a drop to take in.
constexpr UINT kSearchEndedMessage = WM_APP + 1;
constexpr UINT kTakeDropMessage = WM_APP + 2;

// A fixed single border and a close box. Not WS_CLIPCHILDREN: the frames draw
// no inside of their own, the window paints it.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES | WS_EX_TOPMOST;

// The controls, in twips: (left, top, width, height). The labels lie in the
// drop frame and the status label in the status frame; both frames start at
// the window's corner, so their places are the window's.
struct Place {
    int id, left, top, width, height;
};
constexpr Place kPlaces[] = {
    {MainWindow::kDropFrame, 0, 0, 1695, 855},
    {MainWindow::kDropHintFirstLine, 240, 240, 1335, 255},
    {MainWindow::kDropHintSecondLine, 360, 480, 1215, 255},
    {MainWindow::kStatusFrame, 0, 0, 1695, 855},
    {MainWindow::kStatusLabel, 120, 360, 1455, 255},
};
constexpr int kClientWidth = 1680;
constexpr int kClientHeight = 915;

// Drops on a control marked for drops are the window's.
LRESULT CALLBACK forward_drops(HWND control, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_DROPFILES) return ::SendMessageW(::GetParent(control), message, wparam, lparam);
    return ::DefSubclassProc(control, message, wparam, lparam);
}

// A message box takes drops for the main window (its reference data).
LRESULT CALLBACK forward_box_drops(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR main) {
    if (message == WM_DROPFILES) return ::SendMessageW(reinterpret_cast<HWND>(main), message, wparam, lparam);
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(box, forward_box_drops, id);
    return ::DefSubclassProc(box, message, wparam, lparam);
}

HICON program_icon(int size) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                           size, size, LR_DEFAULTCOLOR));
}

int system_metric(int index, UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    static const auto for_dpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    return for_dpi != nullptr ? for_dpi(index, dpi) : ::GetSystemMetrics(index);
}

void register_class() {
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;  // replaced by the window's own once it exists
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        window_class.lpszClassName = MainWindow::kClassName;
        window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kIconResource));
        return ::RegisterClassExW(&window_class) != 0;
    }();
    (void)registered;
}

std::wstring window_text(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace

MainWindow::MainWindow(SessionEnvironment environment)
    : session_(*this, std::move(environment)),
      question_([this](AddFilesAnswer answer) { session_.answer(answer); }),
      options_(session_, [this](HWND window) { place_beside(window); }),
      about_([this](HWND window) { place_beside(window); }) {
    register_class();
    window_ = ::CreateWindowExW(kExStyle, kClassName, wide(kCaptionIdle).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                100, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) return;
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::procedure));
    set_main_window(window_);
    dpi_ = window_dpi(window_);
    build_controls();
    build_menu();
    lay_out(dpi_);
    options_.set_owner(window_);
    session_.options().on_change = [this] { follow_options_model(); };
}

MainWindow::~MainWindow() {
    // The dialogs' windows go first, while the models they show still live.
    session_.options().on_change = nullptr;
    question_.dismiss();
    about_.close();
    if (window_ != nullptr) {
        set_main_window(nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (menu_ != nullptr) ::DestroyMenu(menu_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(bold_font_)})
        if (object != nullptr) ::DeleteObject(object);
    for (HICON icon : {big_icon_, small_icon_})
        if (icon != nullptr) ::DestroyIcon(icon);
}

void MainWindow::build_controls() {
    font_ = gothic_font(dpi_, 9);
    bold_font_ = gothic_font(dpi_, 9, true);
    const auto make = [this](int id, const wchar_t* window_class, const wchar_t* text, DWORD style, HFONT font,
                             bool takes_drops) {
        for (const Place& place : kPlaces) {
            if (place.id != id) continue;
            HWND control = create_child(window_, window_class, text, style, id, place.left, place.top, place.width,
                                        place.height, dpi_, font);
            if (takes_drops) {
                ::DragAcceptFiles(control, TRUE);
                ::SetWindowSubclass(control, forward_drops, 0, 0);
            }
        }
    };
    make(kDropFrame, L"BUTTON", L"", WS_VISIBLE | BS_GROUPBOX, font_, true);
    make(kDropHintFirstLine, L"STATIC", L"ここにファイルを", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, font_, true);
    make(kDropHintSecondLine, L"STATIC", L"落とすがいい", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, font_, true);
    // Hidden at start; while shown it stands in for the drop frame.
    make(kStatusFrame, L"BUTTON", L"", BS_GROUPBOX, font_, false);
    make(kStatusLabel, L"STATIC", L"", SS_CENTER | SS_NOPREFIX, bold_font_, false);
}

void MainWindow::lay_out(UINT dpi) {
    dpi_ = dpi;
    for (const Place& place : kPlaces)
        place_child(::GetDlgItem(window_, place.id), place.left, place.top, place.width, place.height, dpi);
    HFONT font = gothic_font(dpi, 9);
    HFONT bold = gothic_font(dpi, 9, true);
    for (const Place& place : kPlaces)
        ::SendMessageW(::GetDlgItem(window_, place.id), WM_SETFONT,
                       reinterpret_cast<WPARAM>(place.id == kStatusLabel ? bold : font), TRUE);
    for (HFONT old : {font_, bold_font_})
        if (old != nullptr) ::DeleteObject(old);
    font_ = font;
    bold_font_ = bold;
    set_client_size_twips(window_, kClientWidth, kClientHeight, dpi);

    HICON big = program_icon(system_metric(SM_CXICON, dpi));
    HICON small = program_icon(system_metric(SM_CXSMICON, dpi));
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    for (HICON old : {big_icon_, small_icon_})
        if (old != nullptr) ::DestroyIcon(old);
    big_icon_ = big;
    small_icon_ = small;
}

void MainWindow::build_menu() {
    // The hidden top-level menu "ポップアップ": the window shows no menu bar,
    // its items come up only as a pop-up menu. The hidden "プレイリスト エディタ"
    // and its separator have no behaviour and are left out.
    menu_ = ::CreatePopupMenu();
    ::AppendMenuW(menu_, MF_STRING | MF_CHECKED, kAlwaysOnTopItem, L"常に手前に表示");
    ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu_, MF_STRING, kOptionsItem, L"オプション");
    ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuW(help, MF_STRING, kAboutItem, L"ﾊﾞｰｼﾞｮﾝ情報");
    ::AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"ヘルプ");
    ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu_, MF_STRING, kQuitItem, L"終了");
}

void MainWindow::show_menu(POINT at) {
    if (ending_) return;
    ::CheckMenuItem(menu_, kAlwaysOnTopItem, MF_BYCOMMAND | (topmost_ ? MF_CHECKED : MF_UNCHECKED));
    // Without the foreground the menu would not close on a click elsewhere.
    ::SetForegroundWindow(window_);
    const int chosen = static_cast<int>(
        ::TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_LEFTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, window_, nullptr));
    ::PostMessageW(window_, WM_NULL, 0, 0);
    switch (chosen) {
        // By the check mark at the moment of the click.
        case kAlwaysOnTopItem: set_always_on_top(!topmost_); break;
        case kOptionsItem: open_options(); break;
        case kAboutItem: open_about_box(); break;
        case kQuitItem: exit_sequence(); break;
        default: break;
    }
}

void MainWindow::startup(const std::vector<std::string>& args, const std::string& cwd) {
    // Where the window will open: the messages of the startup are owned by it.
    centre_on_monitor(window_, nullptr);
    set_always_on_top(true);
    session_.start_window(args, cwd);
}

void MainWindow::show_centred() {
    centre_on_monitor(window_, nullptr);
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
    // A command line may have asked already: the question stays above this
    // window and keeps the keyboard.
    if (question_.window() != nullptr) question_.show_centred(window_);
}

void MainWindow::take_forwarded(const std::vector<std::string>& args, const std::string& cwd, BatchSettled settled) {
    if (ending_) {
        if (settled) settled(false);
        return;
    }
    if (args.empty()) {
        // A later start without paths: the user looks for the window, perhaps minimised.
        if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
        ::SetForegroundWindow(window_);
        // The question keeps the keyboard: it is what the user must answer.
        if (question_.window() != nullptr) ::SetForegroundWindow(question_.window());
        if (settled) settled(true);
        return;
    }
    session_.take_command_line(args, cwd, std::move(settled));
}

void MainWindow::exit_sequence() {
    if (ending_) return;
    ending_ = true;
    // A running search stops at once; an output step writes nothing more;
    // batches still waiting are dropped.
    session_.end();
    ::KillTimer(window_, kStatusTimer);
    status_timer_running_ = false;
    question_.dismiss();
    session_.options().close();
    about_.close();
    // Hidden now and destroyed with this object, once the session's calls
    // that led here have returned.
    ::ShowWindow(window_, SW_HIDE);
    ::PostQuitMessage(0);
}

void MainWindow::set_always_on_top(bool on) {
    // Off is not merely an ordinary window where it stands: behind all others.
    ::SetWindowPos(window_, on ? HWND_TOPMOST : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    topmost_ = on;
    ::CheckMenuItem(menu_, kAlwaysOnTopItem, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::open_options() {
    if (ending_) return;
    session_.open_options();
    if (options_.window() != nullptr) options_.bring_forward();
}

void MainWindow::follow_options_model() {
    if (ending_ && session_.options().exists()) return;
    options_.render();
}

ScreenRect MainWindow::frame_of(HWND window) {
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return ScreenRect{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

void MainWindow::place_beside(HWND window) const {
    HMONITOR monitor = ::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return;
    const RECT& work = info.rcWork;
    const ScreenRect available{work.left, work.top, work.right - work.left, work.bottom - work.top};
    // The most important first: this window, the question (where it is, or
    // where it will open: centred), then the other dialog when it is shown.
    std::vector<ScreenRect> keep_clear{frame_of(window_)};
    if (question_.window() != nullptr) {
        keep_clear.push_back(frame_of(question_.window()));
    } else {
        const DialogDesign question = AddFilesQuestion::design();
        const UINT dpi = window_dpi(window_);
        const SIZE size = window_size_for_client(twips_to_pixels(question.width, dpi), twips_to_pixels(question.height, dpi),
                                                 question.style, WS_EX_TOPMOST, dpi);
        keep_clear.push_back(ScreenRect{available.left + (available.width - size.cx) / 2,
                                        available.top + (available.height - size.cy) / 2, size.cx, size.cy});
    }
    for (HWND other : {options_.window(), about_.window()})
        if (other != nullptr && other != window && ::IsWindowVisible(other)) keep_clear.push_back(frame_of(other));
    const ScreenRect own = frame_of(window);
    const ScreenRect place = clear_place(own.width, own.height, keep_clear, available);
    ::SetWindowPos(window, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::open_about_box() {
    if (ending_) return;
    about_.open(window_);
}

void MainWindow::take_dropped(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
        path.resize(::DragQueryFileW(drop, i, path.data(), length + 1));
        if (!path.empty()) paths.push_back(utf8(path));
    }
    ::DragFinish(drop);
    // An empty drop would replace the playlist with nothing when the question is skipped.
    if (paths.empty() || ending_) return;
    // Taken in from the message loop: the drag source is answered first, and
    // a long search does not run inside the system's drop handling.
    waiting_drops_.push_back(std::move(paths));
    ::PostMessageW(window_, kTakeDropMessage, 0, 0);
}

void MainWindow::show_status_frame(bool shown) {
    status_frame_shown_ = shown;
    // The status frame covers the drop frame: the drop frame's controls go
    // while it is up, so that neither shows through.
    for (int id : {kDropFrame, kDropHintFirstLine, kDropHintSecondLine})
        ::ShowWindow(::GetDlgItem(window_, id), shown ? SW_HIDE : SW_SHOWNA);
    for (int id : {kStatusFrame, kStatusLabel}) ::ShowWindow(::GetDlgItem(window_, id), shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::animate_status() {
    HWND label = ::GetDlgItem(window_, kStatusLabel);
    if (!status_frame_shown_ && status_timer_running_) {
        show_status_frame(true);
        if (window_text(window_) == wide(kCaptionSearching)) ::SetWindowTextW(label, wide(kCaptionSearching).c_str());
    }
    const std::string now = utf8(window_text(label));
    const std::string next = next_status_text(now);
    if (next != now) ::SetWindowTextW(label, wide(next).c_str());
}

void MainWindow::show_caption(const std::string& caption) { ::SetWindowTextW(window_, wide(caption).c_str()); }

void MainWindow::show_status(StatusDisplay status) {
    switch (status) {
        case StatusDisplay::Searching:
            if (!status_timer_running_ && !ending_) {
                ::SetTimer(window_, kStatusTimer, kStatusIntervalMs, nullptr);
                status_timer_running_ = true;
            }
            break;
        case StatusDisplay::Writing:
            writing_ = true;
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            break;
        case StatusDisplay::Written:
            writing_ = false;
            ::KillTimer(window_, kStatusTimer);
            status_timer_running_ = false;
            // Seen only while the frame is up, until the completion message closes.
            ::SetWindowTextW(::GetDlgItem(window_, kStatusLabel), wide(kDoneStatus).c_str());
            break;
        case StatusDisplay::Resting:
            writing_ = false;
            ::KillTimer(window_, kStatusTimer);
            status_timer_running_ = false;
            show_status_frame(false);
            break;
    }
    // Back from the wait cursor at once, not at the next move of the mouse.
    if (!writing_) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void MainWindow::wait_for_search(RunningSearch& search) {
    using std::chrono::milliseconds;
    // A small folder is searched before a wait could be seen.
    if (search.wait_for(milliseconds(kQuickSearchMs))) return;
    // The window lives on while the search runs: the animation, the menu,
    // moving it, drops (which wait for the batch) and the answers. The wake
    // only ends GetMessage's wait; whether the search has ended is asked of it.
    HWND window = window_;
    search.on_end([window] { ::PostMessageW(window, kSearchEndedMessage, 0, 0); });
    RunningSearch* outer = collecting_;
    collecting_ = &search;
    ::SetTimer(window_, kCollectTimer, kCollectIntervalMs, nullptr);
    const bool quit = !run_messages_until([&search] { return search.wait_for(milliseconds(0)); });
    if (quit) {
        // The program is ending (the session has stopped the search): it ends at its next entry.
        while (!search.wait_for(milliseconds(100))) {
        }
    }
    search.on_end({});
    collecting_ = outer;
    if (outer == nullptr) ::KillTimer(window_, kCollectTimer);
}

void MainWindow::let_events_run(const SearchProgress&) { run_waiting_messages(); }

void MainWindow::ask_add_files() {
    if (ending_) return;
    // At most one question; asked again, it comes back to the user.
    question_.show_centred(window_);
}

void MainWindow::close_add_files() { question_.dismiss(); }

void MainWindow::tell(const Notice& notice) {
    // A window program has nobody reading stderr: the completion message counts what was skipped.
    if (notice.kind == Notice::Kind::SomeUnsearched) return;
    if (ending_) return;
    // While the question is open it is the window the user works in (it has
    // the keyboard): a box that follows an answer is its own, so that a window
    // manager gives the box the keyboard too.
    const HWND owner = notice.about_options()            ? options_owner()
                       : question_.window() != nullptr ? question_.window()
                                                       : window_;
    // What is dropped meanwhile (on the box, this window or the question) is
    // taken in once the box has closed, as a hand-over waits for the running work.
    ++boxes_open_;
    show_message(owner, notice.text(), notice.title(), notice.critical(), [this](HWND box) {
        place_beside(box);
        ::DragAcceptFiles(box, TRUE);
        ::SetWindowSubclass(box, forward_box_drops, 0, reinterpret_cast<DWORD_PTR>(window_));
    });
    if (--boxes_open_ == 0 && !waiting_drops_.empty()) ::PostMessageW(window_, kTakeDropMessage, 0, 0);
}

HWND MainWindow::options_owner() const { return options_.window() != nullptr ? options_.window() : window_; }

std::optional<std::string> MainWindow::choose_file(const SaveFileRequest& request) {
    return choose_save_file(options_owner(), request);
}

void MainWindow::quit() { exit_sequence(); }

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DROPFILES:
            take_dropped(reinterpret_cast<HDROP>(wparam));
            return 0;
        case kTakeDropMessage:
            if (boxes_open_ == 0 && !waiting_drops_.empty()) {
                std::vector<std::string> paths = std::move(waiting_drops_.front());
                waiting_drops_.pop_front();
                // Those that waited for a box are taken in one after another.
                if (!waiting_drops_.empty()) ::PostMessageW(window_, kTakeDropMessage, 0, 0);
                if (!ending_) session_.take_drop(paths);
            }
            return 0;
        case kSearchEndedMessage:
            return 0;  // it only wakes the loop that waits for the search
        case WM_CONTEXTMENU: {
            POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            if (at.x == -1 && at.y == -1) {  // from the keyboard: at the window's corner
                at = POINT{0, 0};
                ::ClientToScreen(window_, &at);
            }
            show_menu(at);
            return 0;
        }
        case WM_TIMER:
            if (wparam == kStatusTimer) {
                animate_status();
            } else if (wparam == kCollectTimer && collecting_ != nullptr) {
                collecting_->collect();
            }
            return 0;
        case WM_SETCURSOR:
            if (writing_) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            lay_out(HIWORD(wparam));
            return 0;
        }
        case WM_CLOSE:
            exit_sequence();
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // The frames and labels on the window's own face colour.
            auto* dc = reinterpret_cast<HDC>(wparam);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_PRINTCLIENT: {
            // A themed frame draws its parent's background through this first.
            RECT area{};
            ::GetClientRect(window_, &area);
            ::FillRect(reinterpret_cast<HDC>(wparam), &area, ::GetSysColorBrush(COLOR_BTNFACE));
            return 0;
        }
        default: break;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace korimba::winapp
