#pragma once
// Text and path helpers. Positions and lengths count characters (a byte that
// starts no valid UTF-8 sequence counts as one).

#include <string>
#include <string_view>
#include <vector>

namespace korimba {

/// How paths are written: Windows ("\", drive letters, "\\server\share") or
/// POSIX ("/" is the root; ":" is an ordinary character).
enum class PathStyle { Windows, Posix };

/// The native style.
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;

/// The separator of a style as text: "\" or "/".
std::string_view path_separator(PathStyle style);

/// Splits `text` at the first character of `delimiter` into parts[1..]; the
/// maximal runs without it are the parts (no empty parts). Clears elements 1
/// to max_count first and never touches element 0; `parts` grows to
/// max_count + 1 when shorter. Gives the number of parts, at most max_count;
/// 0 and no change when the text or the delimiter is empty.
int split_into_parts(std::string_view text, std::string_view delimiter, int max_count, std::vector<std::string>& parts);

/// `text` without the `count` characters that begin at position `start`
/// (from 1). A start below 1 counts as 1 and a negative count as 0.
std::string without_characters(std::string_view text, int start, int count);

/// The file-name part: what follows the last separator (also ":" in the
/// Windows style) that has a character other than a separator after it; the
/// whole path when there is none. "C:\Music\" gives "Music\".
std::string file_name_part(std::string_view path, PathStyle style = kNativePathStyle);

/// The path without its last part and the separator before it; a root keeps
/// its separator. The empty text when nothing can be removed ("C:\", "/", "\").
std::string folder_part(std::string_view path, PathStyle style = kNativePathStyle);

/// `path` taken from `folder`: a relative path joined to it with one "/", an
/// absolute or empty one (or an empty folder) unchanged.
std::string joined_to_folder(const std::string& folder, const std::string& path);

}  // namespace korimba
