#pragma once
// The list text and the playlist file's contents.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korimba {

/// What ends each line of a playlist.
inline constexpr std::string_view kPlaylistLineEnd = "\r\n";

/// True when `entry` can be one line of a playlist: it holds no CR and no LF.
bool fits_on_one_line(std::string_view entry);

/// The list text of the entries that fit on one line.
struct ListText {
    std::string text;           ///< each such entry followed by CR LF, in list order
    std::size_t written = 0;    ///< the entries in `text`
    std::size_t left_out = 0;   ///< the entries left out because they hold CR or LF
};

/// Joins the entries that fit on one line, each followed by CR LF, in one
/// allocation that also has room for the playlist's closing CR LF.
ListText list_text(const std::vector<std::string>& entries);

/// The playlist file's text for a list text: the list text followed by one
/// more CR LF (so an empty list gives CR LF alone). A list text handed over
/// from list_text (moved) becomes the playlist in place, without a copy.
std::string playlist_text(std::string list_text);

}  // namespace korimba
