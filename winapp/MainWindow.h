#pragma once
// The main window: a tiny, always-on-top window that takes dropped files and
// folders, its right-click menu, the status animation, and the startup and
// exit sequences. It drives the session and is its view: the session decides,
// the window only shows.

#include <windows.h>

#include <shellapi.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/windowing/ClearPlace.h"
#include "core/session/Session.h"
#include "core/session/SessionView.h"
#include "winapp/AboutWindow.h"
#include "winapp/AddFilesQuestion.h"
#include "winapp/OptionsWindow.h"

namespace korimba::winapp {

class MainWindow final : public SessionView {
public:
    /// The window's class, and the control ids.
    static constexpr const wchar_t* kClassName = L"Korimba.MainWindow";
    enum Control : int { kDropFrame = 11, kDropHintFirstLine, kDropHintSecondLine, kStatusFrame, kStatusLabel };
    /// The right-click menu's items.
    enum MenuItem : int { kAlwaysOnTopItem = 1001, kOptionsItem, kAboutItem, kQuitItem };
    /// The timers: the status animation's, and the one that collects a search's findings.
    enum Timer : UINT_PTR { kStatusTimer = 1, kCollectTimer };
    /// A search that ends this soon is waited for plainly; found files join the
    /// list this often during a longer one.
    static constexpr int kQuickSearchMs = 10;
    static constexpr UINT kCollectIntervalMs = 100;
    static constexpr UINT kStatusIntervalMs = 400;

    /// Makes the window, hidden; the environment's clipboard must outlive it.
    explicit MainWindow(SessionEnvironment environment);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    /// The startup sequence after the single-instance test: topmost, the
    /// session's start (threshold, desktop, options, settings), then the
    /// command line.
    void startup(const std::vector<std::string>& args, const std::string& cwd);
    /// Shows the window centred on the primary monitor.
    void show_centred();
    /// True once the exit sequence has run.
    bool ended() const { return ending_; }
    /// Arguments handed over by a later start, taken in as its command line;
    /// `settled` hears whether they were taken in.
    void take_forwarded(const std::vector<std::string>& args, const std::string& cwd, BatchSettled settled);
    /// Closes the question, the options dialog, the about box and this
    /// window, in that order, and ends the message loop; runs once.
    void exit_sequence();

    /// The menu's items.
    void set_always_on_top(bool on);
    void open_options();
    void open_about_box();

    HWND window() const { return window_; }
    Session& session() { return session_; }
    HMENU popup_menu() const { return menu_; }                     ///< the right-click menu
    HWND question_window() const { return question_.window(); }    ///< the open question, or null
    HWND options_window() const { return options_.window(); }      ///< the shown options dialog, or null
    HWND about_window() const { return about_.window(); }          ///< the open about box, or null

    // The session's view.
    void show_caption(const std::string& caption) override;
    void show_status(StatusDisplay status) override;
    void ask_add_files() override;
    void close_add_files() override;
    void tell(const Notice& notice) override;
    std::optional<std::string> choose_file(const SaveFileRequest& request) override;
    void quit() override;
    void wait_for_search(RunningSearch& search) override;
    void let_events_run(const SearchProgress& progress) override;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void build_controls();
    void lay_out(UINT dpi);
    void build_menu();
    void show_menu(POINT at);
    void take_dropped(HDROP drop);
    void animate_status();
    void show_status_frame(bool shown);
    void follow_options_model();
    // Moves the dialog `window` beside this window and the question, so that it hides neither.
    void place_beside(HWND window) const;
    static ScreenRect frame_of(HWND window);
    HWND options_owner() const;

    Session session_;
    HWND window_ = nullptr;
    HMENU menu_ = nullptr;  // the hidden "ポップアップ" menu, shown only as a pop-up
    HFONT font_ = nullptr;
    HFONT bold_font_ = nullptr;
    HICON big_icon_ = nullptr;
    HICON small_icon_ = nullptr;
    UINT dpi_ = 96;

    AddFilesQuestion question_;
    OptionsWindow options_;
    AboutWindow about_;

    bool topmost_ = true;
    bool status_timer_running_ = false;
    bool status_frame_shown_ = false;
    bool writing_ = false;
    bool ending_ = false;
    std::deque<std::vector<std::string>> waiting_drops_;  // drops to take in from the message loop
    int boxes_open_ = 0;  // message boxes of this window now open: drops wait until the last has closed
    RunningSearch* collecting_ = nullptr;  // the search whose findings the collect timer takes in
};

}  // namespace korimba::winapp
