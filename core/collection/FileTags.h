#pragma once
// What an extended playlist tells of each entry, from the file's tags.

#include <functional>
#include <string>

namespace korimba {

struct FileTags {
    int seconds = -1;    ///< the length, whole seconds; -1 when unknown
    std::string artist;  ///< UTF-8; empty when the file names none
    std::string title;   ///< UTF-8; empty when the file names none
};

/// Reads the tags of the file `path`; called on the walker's threads, so it
/// must be safe to call from several at once. A file it cannot read gives
/// the empty tags.
using TagReader = std::function<FileTags(const std::string& path)>;

}  // namespace korimba
