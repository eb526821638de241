#pragma once
// What the session asks of the front end that drives it: the main window, or
// korimba-cli. The session decides everything; the view only shows it.

#include <cstddef>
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
    /// Called often during a search and once in the output step: the window
    /// runs the events that are waiting (drops, menu, answers, timer ticks).
    virtual void let_events_run(const SearchProgress& progress) = 0;
};

}  // namespace korimba
