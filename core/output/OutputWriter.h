#pragma once
// The writers of the output: each takes what to write and where, writes one
// whole file and says what happened. They know nothing of windows or of the
// options; the session decides what to write and tells the user.
//
// Every file is replaced atomically: a write that fails leaves the old file
// exactly as it was.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/output/PlaylistText.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"

namespace korimba {

/// Writes a whole file from its bytes as they are made; the default replaces
/// it atomically. Tests pass failing ones.
using FileWriter = std::function<platform::WriteResult(const std::string& path, const platform::ByteSource& bytes)>;

/// The atomic writer of platform::write_file_atomically.
FileWriter atomic_file_writer();

/// A writer that gathers the pieces and hands `write` the whole file at once.
FileWriter whole_file_writer(std::function<platform::WriteResult(const std::string& path, std::string_view bytes)> write);

/// What a writer did.
struct WriteOutcome {
    std::string path;            ///< the file written, or that was to be written
    std::size_t written = 0;     ///< entries written
    std::size_t left_out = 0;    ///< entries left out because they hold CR or LF
    std::size_t unheld = 0;      ///< playlist entries left out: the encoding lacks a character of theirs
    std::vector<std::string> first_unheld;  ///< the first of those entries (kUnheldShown at most)
    /// The UTF-8 playlist written beside with every entry; empty when none.
    /// Also kept when the playlist itself then failed: that file was written.
    std::string beside;
    platform::WriteResult result;  ///< the write's outcome; the old file is unchanged on failure
    /// `path` (the UTF-8 playlist beside) is held by another program: nothing was written.
    bool in_use = false;
    bool ok() const { return result.ok() && !in_use; }
};

/// How many of the entries left out of a playlist are named to the user.
constexpr std::size_t kUnheldShown = 3;

/// How the writers write.
struct WriteTarget {
    const platform::Encoding& encoding;  ///< the files' text encoding
    const FileWriter& writer;            ///< how a whole file is written
    bool may_write_beside = true;        ///< false for a stream: no second file can go beside it
};

/// Writes the playlist at `path` from `list` (list_text of the entries): the
/// list text and one more CR LF. A path ending in ".m3u8" is written in UTF-8
/// with every entry; any other in the target's encoding. An entry with a
/// character that the encoding cannot write is left out of that file: with
/// "?" in its place, the line would name no file, or another one. Then the
/// whole list also goes, in UTF-8, to utf8_playlist_path(path) (unless
/// may_write_beside is false), before the playlist itself: a failure there
/// leaves both files as they were, and so does a file beside that another
/// program holds (is_in_use: in_use set, `path` the file beside); a failure of
/// the playlist after it leaves the one beside written, and `beside` says so.
WriteOutcome write_playlist(const std::string& path, ListText list, const WriteTarget& target);

/// Writes the HTML list of `entries` at `path`; entries with a line break are
/// left out, as in the playlist. A character that the encoding cannot write
/// goes in as a character reference, which the browser shows as it is.
/// `links`, when given, are what each entry's link names (by position).
WriteOutcome write_html_list(const std::string& path, const std::vector<std::string>& entries,
                             const WriteTarget& target, const std::vector<std::string>& links = {});

/// True when `path`, taken literally (no wildcards), names an existing
/// ordinary file (links followed); a folder is not found.
bool file_exists(const std::string& path);

/// True when the playlist at `path` exists and another process holds a lock
/// on it, so that replacing it would pull it from under that program.
bool is_in_use(const std::string& path);

}  // namespace korimba
