#pragma once
// The lines of an extended M3U playlist: "#EXTM3U" first, then before each
// entry "#EXTINF:SECONDS,ARTIST - TITLE".

#include <string>
#include <string_view>

#include "core/collection/FileTags.h"

namespace korimba {

inline constexpr std::string_view kExtendedM3uHeader = "#EXTM3U";

/// The "#EXTINF:" line for the file `path` with `tags`: its length (-1 when
/// unknown), then "ARTIST - TITLE"; a missing title is the file's name
/// without its ending, a missing artist leaves "ARTIST - " out. Line breaks
/// and other controls in a tag become blanks, so the line stays one line.
std::string extinf_line(const FileTags& tags, std::string_view path);

}  // namespace korimba
