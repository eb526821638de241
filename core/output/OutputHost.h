#pragma once
// What the output step asks of the window it runs in. The app implements it
// with its widgets and message boxes; the command line and the tests with
// stand-ins. The first five members have the same names and signatures as
// those of IntakeHost, so one window class can implement both with one set.

#include <cstddef>
#include <string>

namespace korimba {

/// A finished output step.
struct OutputDone {
    std::string path;           ///< the file written (the playlist or the HTML list)
    bool html = false;          ///< true for the HTML list
    std::size_t written = 0;    ///< entries written
    std::size_t left_out = 0;   ///< entries left out because they hold CR or LF
    /// "作ってやったぞ", with a second line about the left-out entries when there are any.
    std::string message() const;
};

/// An output step that wrote nothing; the candidate list is kept.
struct OutputFailure {
    enum class Kind {
        NoPath,       ///< output_path is empty: "保存場所を指定してください"
        WriteFailed,  ///< the file could not be written; the old one is unchanged
    };
    Kind kind = Kind::WriteFailed;  ///< what went wrong
    std::string path;               ///< the file that was to be written (empty for NoPath)
    int error = 0;                  ///< errno of the failed step (WriteFailed)
    std::string reason;             ///< the system's description of `error`
    /// The message box text: for NoPath exactly "保存場所を指定してください",
    /// otherwise the file and the reason.
    std::string message() const;
    /// The message box title.
    std::string title() const;
};

class OutputHost {
public:
    virtual ~OutputHost() = default;
    virtual void set_caption(const std::string& caption) = 0;       ///< the main window's caption
    virtual void set_timer_enabled(bool enabled) = 0;               ///< Timer1
    virtual void hide_status_frame() = 0;                           ///< hides Frame2
    virtual void set_status_text(const std::string& text) = 0;      ///< Label3's text
    virtual void yield() = 0;                                       ///< runs the waiting events once
    virtual void hide_status_label() = 0;                           ///< hides Label3
    virtual void set_wait_cursor(bool waiting) = 0;                 ///< hourglass (true) or default pointer
    /// "そのファイルは使用中です。" titled "警告", critical icon, on top of
    /// everything; returns when the user has closed it.
    virtual void show_in_use(const std::string& path) = 0;
    /// A failed output step (OutputFailure::message/title); returns when closed.
    virtual void show_failure(const OutputFailure& failure) = 0;
    /// The completion message "作ってやったぞ" titled "m3u 作成完了", OK only, no
    /// icon; returns when closed. Before an automatic quit it is shown only
    /// when entries were left out.
    virtual void show_done(const OutputDone& done) = 0;
    /// The automatic quit: closes the main window, which runs the exit sequence.
    virtual void end_program() = 0;
};

}  // namespace korimba
