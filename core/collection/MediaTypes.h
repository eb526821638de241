#pragma once
// The media type table: which name endings are media, in the order the
// folders are searched, and the keep test of the candidate list clean-up.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/PathParts.h"

namespace korimba {

/// One row of the media type table.
struct MediaType {
    std::string_view extension;  ///< lower case, starts with "."
    std::string_view pattern;    ///< "*" + extension
    int compared_length;         ///< characters compared at the end of a name
};

/// The 33 rows in search order.
extern const std::array<MediaType, 33> kMediaTypes;

/// The 36 endings of the keep list: the native separator, the 33 extensions, ".m3u", ".txt".
extern const std::array<std::string_view, 36> kKeepEndings;

/// True when the last `ending.size()` characters of `text` equal `ending`,
/// ASCII case ignored; a shorter text matches only when it equals the ending.
bool ends_with_ending(std::string_view text, std::string_view ending);

/// True when the part of `name` after its last "." is one of the 33
/// extensions, ASCII case ignored: the finder's one test per name, the same
/// answer as asking whether `name` ends with some row's extension.
bool is_media_name(std::string_view name);

/// The clean-up's keep test: true when `entry` ends with one of the keep list's endings.
bool kept_by_clean_up(std::string_view entry);
/// The keep test for paths written in `style`: its separator in place of the native one.
bool kept_by_clean_up(std::string_view entry, PathStyle style);

/// The 33 search patterns in the about box's sorted order.
std::vector<std::string> about_box_patterns();

}  // namespace korimba
