#pragma once
// Stands in for the main window (or korimba-cli): records every call the
// session makes, in order, answers the save-file dialog from a queue, and runs
// a test's code inside let_events_run as the window's waiting events would.

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/session/SessionView.h"

namespace korimba::testing {

/// The name of a status, as it appears in RecordingView::calls.
inline std::string status_name(StatusDisplay status) {
    switch (status) {
        case StatusDisplay::Searching: return "Searching";
        case StatusDisplay::Writing: return "Writing";
        case StatusDisplay::Written: return "Written";
        case StatusDisplay::Resting: return "Resting";
    }
    return "?";
}

/// The name of a notice's kind, as it appears in RecordingView::calls.
inline std::string kind_name(Notice::Kind kind) {
    switch (kind) {
        case Notice::Kind::Written: return "Written";
        case Notice::Kind::InUse: return "InUse";
        case Notice::Kind::NoOutputPath: return "NoOutputPath";
        case Notice::Kind::WriteFailed: return "WriteFailed";
        case Notice::Kind::SomeUnsearched: return "SomeUnsearched";
        case Notice::Kind::NothingToSearch: return "NothingToSearch";
        case Notice::Kind::SettingsProblems: return "SettingsProblems";
        case Notice::Kind::OptionsNeedPath: return "OptionsNeedPath";
        case Notice::Kind::SettingsNotStored: return "SettingsNotStored";
    }
    return "?";
}

class RecordingView : public SessionView {
public:
    /// Every call as text: "caption …", "status Searching", "ask", "close ask",
    /// "tell Written", "choose", "quit", "events".
    std::vector<std::string> calls;
    std::vector<Notice> notices;                     ///< everything told, in order
    std::vector<SearchProgress> progress;            ///< the progress of every let_events_run and search end
    std::deque<std::optional<std::string>> answers;  ///< next answers of the save-file dialog
    std::vector<SaveFileRequest> requests;           ///< the requests it was shown with
    StatusDisplay status = StatusDisplay::Resting;   ///< the status shown now
    bool question_open = false;                      ///< "ファイルを追加しますか？" is shown
    bool quit_asked = false;                         ///< quit was called

    /// Runs `hook` once, inside the next let_events_run (only while the status
    /// shows `when`, when given).
    void at_next_events(std::function<void()> hook, std::optional<StatusDisplay> when = std::nullopt) {
        hook_ = std::move(hook);
        hook_when_ = when;
    }

    /// `calls` without the "events" entries, which a search makes once per entry.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [](const std::string& c) { return c != "events"; });
        return out;
    }
    /// How often `call` was made.
    long count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
    /// The notices of one kind.
    std::vector<Notice> told(Notice::Kind kind) const {
        std::vector<Notice> out;
        std::copy_if(notices.begin(), notices.end(), std::back_inserter(out),
                     [&](const Notice& n) { return n.kind == kind; });
        return out;
    }
    void clear() {
        calls.clear();
        notices.clear();
        progress.clear();
    }

    void show_caption(const std::string& caption) override { calls.push_back("caption " + caption); }
    void show_status(StatusDisplay s) override {
        status = s;
        calls.push_back("status " + status_name(s));
    }
    void ask_add_files() override {
        question_open = true;
        calls.push_back("ask");
    }
    void close_add_files() override {
        question_open = false;
        calls.push_back("close ask");
    }
    void tell(const Notice& notice) override {
        calls.push_back("tell " + kind_name(notice.kind));
        notices.push_back(notice);
    }
    std::optional<std::string> choose_file(const SaveFileRequest& request) override {
        calls.push_back("choose");
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void quit() override {
        calls.push_back("quit");
        quit_asked = true;
        if (on_quit) on_quit();
    }
    /// What the front end's exit sequence does on the automatic quit (the window: Session::end()).
    std::function<void()> on_quit;
    /// A search: one "events" (the hook runs there, while the search may
    /// still go on), then a plain wait for its end.
    void wait_for_search(RunningSearch& search) override {
        let_events_run(search.collect());
        while (!search.wait_for(std::chrono::milliseconds(10))) {
        }
        progress.push_back(search.collect());
    }
    void let_events_run(const SearchProgress& p) override {
        calls.push_back("events");
        progress.push_back(p);
        if (hook_ && (!hook_when_ || *hook_when_ == status)) {
            auto once = std::move(hook_);
            hook_ = nullptr;
            once();
        }
    }

private:
    std::function<void()> hook_;
    std::optional<StatusDisplay> hook_when_;
};

}  // namespace korimba::testing
