#pragma once
// Entries written relative to the folder of the playlist, so that a folder
// copied elsewhere with its playlist (a USB stick, a phone, a NAS mounted at
// another place) still names every file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/PathParts.h"

namespace korimba {

/// `entry` as a path from `folder` ("Albums/x.mp3", "../Albums/x.mp3"), in
/// the style's separator. Both are normalised first, as the given paths are:
/// in the text alone, so ".." takes back the name before it even where that
/// name is a link (as a shell's logical "cd"). An entry that no relative path
/// reaches stays as it is: one on another drive or share (Windows, where
/// names are compared with ASCII case ignored), and one without a root. The
/// folder itself gives ".", and a separator at the entry's end stays.
std::string relative_path(std::string_view entry, std::string_view folder, PathStyle style = kNativePathStyle);

/// relative_path when a relative path reaches `entry`; none when it would stay as it is.
std::optional<std::string> reached_relative_path(std::string_view entry, std::string_view folder,
                                                 PathStyle style = kNativePathStyle);

/// relative_path of each entry, in order.
std::vector<std::string> relative_paths(const std::vector<std::string>& entries, std::string_view folder,
                                        PathStyle style = kNativePathStyle);

}  // namespace korimba
