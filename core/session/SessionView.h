#pragma once
// What the session asks of the front end that drives it: the main window, or
// korimba-cli. The session decides everything; the view only shows it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/session/Notice.h"
#include "core/settings/SaveFileRequest.h"

namespace korimba {

/// The status display of the main window.
enum class StatusDisplay {
    Searching,  ///< the status animation runs
    Writing,    ///< the output is being written: the wait cursor
    Written,    ///< the animation stops; the label reads "出力完了!!" until the status rests
    Resting,    ///< the animation stops and the status frame is hidden; the default cursor
};

/// How far the running search has come.
struct SearchProgress {
    std::size_t folders = 0;  ///< folders walked in this batch
    std::size_t found = 0;    ///< entries in the candidate list
};

/// A search running on threads of its own while the view waits for it.
class RunningSearch {
public:
    virtual ~RunningSearch() = default;
    /// Blocks up to `timeout` for the search to end; true once it has.
    virtual bool wait_for(std::chrono::milliseconds timeout) = 0;
    /// Moves what was found so far into the candidate list; on the view's
    /// thread only. Says how far the search has come.
    virtual SearchProgress collect() = 0;
    /// `wake` is called once, on the search's thread, when the search ends (at
    /// once when it has). Nothing clears it; once that call has returned,
    /// the old one is never called again.
    virtual void on_end(std::function<void()> wake) = 0;
};

class SessionView {
public:
    virtual ~SessionView() = default;
    /// The main window's caption.
    virtual void show_caption(const std::string& caption) = 0;
    /// The status display.
    virtual void show_status(StatusDisplay status) = 0;
    /// Shows the question "ファイルを追加しますか？" without waiting for the
    /// answer, which comes back through Session::answer. An open question stays
    /// open: there is never more than one.
    virtual void ask_add_files() = 0;
    /// Closes the question after its answer has been acted on.
    virtual void close_add_files() = 0;
    /// Tells the user; returns when the user has seen it (a message box closed).
    virtual void tell(const Notice& notice) = 0;
    /// The save-file dialog: the chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> choose_file(const SaveFileRequest& request) = 0;
    /// The automatic quit after an output: the front end ends the program.
    virtual void quit() = 0;
    /// Returns when `search` has ended, calling its collect() now and then.
    /// The window keeps its events running meanwhile (drops, the menu, the
    /// answers, the status animation); a terminal may simply wait.
    virtual void wait_for_search(RunningSearch& search) = 0;
    /// Called once in the output step: the window runs the events that are
    /// waiting.
    virtual void let_events_run(const SearchProgress& progress) = 0;
};

}  // namespace korimba
