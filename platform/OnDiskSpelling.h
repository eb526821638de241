#pragma once
// How a given path is spelt on the disk: the case-insensitive lookup of a
// path that does not exist as given (POSIX), the long form of 8.3 names (Windows).

#include <string>

namespace korimba::platform {

/// The on-disk form of `path` on a file system that tells case apart: the path
/// itself when it exists as given; otherwise each component is looked up with
/// ASCII case ignored (an exact match first, then the case-insensitive
/// matches smallest by bytes first, so the answer is stable; the first whose
/// rest of the path can be found is taken). The empty text
/// when some component cannot be found. A relative path is looked up in
/// `base` (the current folder when empty) and comes back relative. On
/// Windows, whose names are found with case ignored already, each 8.3 short
/// name comes back long (GetLongPathNameW).
std::string find_on_disk_spelling(const std::string& path, const std::string& base = {});

}  // namespace korimba::platform
