#pragma once
// The list text and the playlist file's contents.

#include <cstddef>
#include <string>
#include <vector>

namespace korimba {

/// True when `entry` can be one line of a playlist: it holds no CR and no LF.
bool fits_on_one_line(const std::string& entry);

/// The list text of the entries that fit on one line.
struct ListText {
    std::string text;           ///< each such entry followed by CR LF, in list order
    std::size_t written = 0;    ///< the entries in `text`
    std::size_t left_out = 0;   ///< the entries left out because they hold CR or LF
};

/// Joins the entries that fit on one line, each followed by CR LF.
ListText list_text(const std::vector<std::string>& entries);

/// The playlist file's text for a list text: the list text followed by one
/// more CR LF (so an empty list gives CR LF alone).
std::string playlist_text(const std::string& list_text);

}  // namespace korimba
