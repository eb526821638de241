#pragma once
// What a drop hands over: the local files of its uri-list, in their order;
// anything else (text, remote URLs, nothing) gives no file.

#include <string>
#include <vector>

class QMimeData;

namespace korimba {

/// The local paths of the dropped file URIs, as file-system bytes; empty when
/// the data holds none.
std::vector<std::string> dropped_files(const QMimeData* data);

}  // namespace korimba
