#pragma once
// What a drop hands over: a list of files when the data holds local file
// URLs, in their order; anything else (text, remote URLs, nothing) is no list
// of files.

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace korimba {

/// The local paths of the dropped URLs, as file-system bytes; nothing when
/// the data holds no local file URL.
std::optional<std::vector<std::string>> dropped_files(const QMimeData* data);

}  // namespace korimba
