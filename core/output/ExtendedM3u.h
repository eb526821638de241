#pragma once
// The lines of an extended M3U playlist: "#EXTM3U" first, then before each
// entry "#EXTINF:SECONDS,ARTIST - TITLE".

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collection/FileTags.h"
#include "core/output/PlaylistText.h"

namespace korimba {

inline constexpr std::string_view kExtendedM3uHeader = "#EXTM3U";

/// The "#EXTINF:" line for the file `path` with `tags`: its length (-1 when
/// unknown), then "ARTIST - TITLE"; a missing title is the file's name
/// without its ending, a missing artist leaves "ARTIST - " out. Line breaks
/// and other controls in a tag become blanks, so the line stays one line.
std::string extinf_line(const FileTags& tags, std::string_view path);

/// The list text of an extended playlist: "#EXTM3U", then for each of the
/// `lines` that fits on one line the "#EXTINF:" line that describe(i) gives
/// for it and the line itself, each followed by CR LF; `written` and
/// `left_out` count the entries alone. Made in parts on up to `threads`
/// threads, so describe is called from several at once.
ListText extended_list_text(const std::vector<std::string>& lines,
                            const std::function<std::string(std::size_t)>& describe, unsigned threads);

}  // namespace korimba
