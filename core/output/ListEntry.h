#pragma once
// How a file is named on a line of a playlist: its full path as it is (the
// default), a path from the playlist's folder, or a file URL. Each form is
// written so that players read it as the file it names.

#include <string>
#include <string_view>
#include <vector>

#include "core/text/PathParts.h"

namespace korimba {

/// The form of a playlist's entries.
struct EntryForm {
    /// From the playlist's folder, with "/" on every system (Windows reads it
    /// too, and the list then plays where it travels); an entry that no
    /// relative path reaches stays a full path.
    bool relative = false;
    /// A percent-encoded file URL (file:///C:/... on Windows): what VLC needs
    /// to read "#", "?", "%" and bytes that are no UTF-8 as parts of a name.
    /// With `relative`: the percent-encoded relative reference, as the HTML
    /// list's links are.
    bool url = false;

    bool full_path() const { return !relative && !url; }
};

/// The line that names the file `path` (a full path) in a playlist whose
/// relative entries start from the folder `base`.
///
/// A relative entry that a player would not read as a path of its own starts
/// with "./": one whose first character is "#" (an M3U comment to every
/// reader), a blank (players strip leading blanks), or whose first name holds
/// a ":" ("http:x.mp3" reads as an address, "C:x.mp3" as a drive).
std::string list_entry(std::string_view path, std::string_view base, EntryForm form,
                       PathStyle style = kNativePathStyle);

/// list_entry of each path, in order.
std::vector<std::string> list_entries(const std::vector<std::string>& paths, std::string_view base, EntryForm form,
                                      PathStyle style = kNativePathStyle);

}  // namespace korimba
