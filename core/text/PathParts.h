#pragma once
// The parts of a path in either style: its root, its file name, its folder,
// the separators between them.

#include <string>
#include <string_view>

#include "platform/NativePath.h"

namespace korimba {

/// How paths are written: Windows ("\", drive letters, "\\server\share") or
/// POSIX ("/" is the root; ":" is an ordinary character).
enum class PathStyle { Windows, Posix };

/// The native style: the system's own, chosen once for the program.
inline constexpr PathStyle kNativePathStyle = platform::kWindowsPaths ? PathStyle::Windows : PathStyle::Posix;

/// The separator of a style as text: "\" or "/".
std::string_view path_separator(PathStyle style);

/// The separator of a style as a character.
constexpr char separator_of(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

/// How many bytes of `path` are its root: "/" (POSIX); "C:\", "C:" (a drive
/// and the folder current there), "\\server\share\" or "\" (Windows, where
/// "/" separates too). 0 for a relative path.
std::size_t root_length(std::string_view path, PathStyle style = kNativePathStyle);

/// The folder path as the finder joins names to it: with one separator at
/// its end unless it already ends in one ("C:\" and "/" stay as they are);
/// the empty text becomes the separator alone.
std::string with_trailing_separator(std::string_view folder, PathStyle style = kNativePathStyle);

/// The file-name part: what follows the last separator (also ":" in the
/// Windows style) that has a character other than a separator after it; the
/// whole path when there is none. "C:\Music\" gives "Music\".
std::string file_name_part(std::string_view path, PathStyle style = kNativePathStyle);

/// file_name_part as a view into `path`.
std::string_view file_name_view(std::string_view path, PathStyle style = kNativePathStyle);

/// The path without its last part and the separator before it; a root keeps
/// its separator. The empty text when nothing can be removed ("C:\", "/", "\").
std::string folder_part(std::string_view path, PathStyle style = kNativePathStyle);

/// folder_part as a view into `path`.
std::string_view folder_part_view(std::string_view path, PathStyle style = kNativePathStyle);

/// `path` taken from `folder`: a relative path joined to it with one
/// separator, a path with a root (or an empty one, or an empty folder) unchanged.
std::string joined_to_folder(const std::string& folder, const std::string& path,
                             PathStyle style = kNativePathStyle);

}  // namespace korimba
