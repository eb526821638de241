#pragma once
// What the session tells the user. Each front end shows a notice in its own
// way: the window as a message box with text() and title(), korimba-cli as a
// line on stdout or stderr built from the fields.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgramState.h"
#include "core/settings/SettingsProblem.h"

namespace korimba {

/// A path that could not be searched: a given one that was skipped, or a
/// folder below one that could not be read.
struct Unsearched {
    enum class Why {
        Missing,     ///< it does not exist
        Unreadable,  ///< it exists but could not be opened or listed (error, reason)
        NoFolder,    ///< neither a file nor a folder (a FIFO, a socket, a device)
        HoldsNul,    ///< the path holds a NUL byte, which no file name can
        Cycle,       ///< a folder below a given one that is one of those holding it (a file system loop): not entered
    };
    std::string path;    ///< a given path as given; a folder below one in full
    Why why = Why::Missing;
    int error = 0;       ///< errno when Unreadable
    std::string reason;  ///< the system's description of `error`
    bool given = false;  ///< handed over by the user, rather than found in the walk
    /// A given Windows path that holds a double quote, which no Windows name
    /// can: a "\" before the closing quote ("C:\My Music\") kept the quote in
    /// the argument, and the message says how to write it.
    bool swallowed_quote = false;
};

/// The most items of a list that a message box names; "ほか N 件" counts the
/// rest, so that a box stays on the screen however many there are.
inline constexpr std::size_t kListedInMessage = 3;

struct Notice {
    enum class Kind {
        Written,           ///< the output was written (path, format, written, left_out, unheld, beside); the text names the file
        InUse,             ///< the playlist (path) is held by another program; the collection was dropped
        NoOutputPath,      ///< the output path is empty; nothing written, the collection kept
        WriteFailed,       ///< the file (path) could not be written (error, reason, read_only, planted; beside when that one was); the collection kept
        SomeUnsearched,    ///< some given paths were skipped, or some folders could not be read (unsearched); the rest was taken in
        NothingToSearch,   ///< no given path could be searched (unsearched): nothing was taken in or written
        SettingsProblems,  ///< the settings file could not be read or created whole (problems)
        OptionsNeedPath,   ///< the options' OK with an empty path field; the dialog stays
        SettingsNotStored, ///< the options' OK could not store the record (problems); the dialog stays
    };
    Notice() = default;
    explicit Notice(Kind k) : kind(k) {}

    Kind kind = Kind::Written;
    std::string path;                       ///< the file concerned
    std::vector<Unsearched> unsearched;     ///< what could not be searched in the batch
    std::size_t skipped_paths = 0;          ///< given paths skipped since the collection began (Written)
    std::size_t unreadable_folders = 0;     ///< folders that could not be read since then (Written)
    OutputFormat format = OutputFormat::Playlist;  ///< what was written
    std::size_t written = 0;                ///< entries written
    std::size_t left_out = 0;               ///< entries left out because they hold CR or LF
    std::size_t unheld = 0;                 ///< playlist entries left out: the files' encoding lacks a character of theirs
    std::vector<std::string> first_unheld;  ///< the first few of those entries
    std::string beside;                     ///< the UTF-8 playlist written beside with every entry (also WriteFailed); empty when none
    /// Files passed over whose endings players play but the media types do
    /// not hold: each ending (lower case, no dot) with its count, the most first (Written).
    std::vector<std::pair<std::string, std::size_t>> passed_over;
    int error = 0;                          ///< errno of a failed write
    std::string reason;                     ///< the system's description of `error`
    bool read_only = false;                 ///< the write failed because the file is read-only to the user
    bool planted = false;                   ///< the write was refused: another user's link or file in a shared folder
    std::vector<SettingsProblem> problems;  ///< what was wrong with the settings

    /// The message box text (Japanese), exactly as the user reads it; the
    /// names in it are cleaned for display (printable()).
    std::string text() const;
    /// The message box title.
    std::string title() const;
    /// Shown with the critical icon and above every other window.
    bool critical() const { return kind == Kind::InUse; }
    /// Belongs to the options dialog rather than to the main window.
    bool about_options() const { return kind == Kind::OptionsNeedPath || kind == Kind::SettingsNotStored; }

private:
    std::string composed_text() const;  // text() from fields already cleaned
    std::string file_lines() const;     // the line of each file written, under the fixed text
};

}  // namespace korimba
