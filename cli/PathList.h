#pragma once
// The PATHs of --files-from: one per line, or each ending in a NUL byte
// (as 'find -print0' writes them).

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/Encoding.h"

namespace korimba::cli {

/// The most bytes a PATH list is read for, separators counted: far beyond
/// any real list, and an end for one that never ends (/dev/zero).
inline constexpr std::uint64_t kMostPathListBytes = std::uint64_t(1) << 30;

/// Appends the PATHs in `in`, each ending in `separator`, to `paths`; empty
/// ones are no PATH, and a last one without its separator counts too. A PATH
/// may hold any other byte, a NUL too (the session skips it with a warning).
///
/// A list of lines is a text as Windows saves it: CR LF ends a line as LF
/// does (no name that can be a playlist line holds a CR), a UTF-8 byte-order
/// mark before the first PATH is passed over, and where names reach the core
/// in UTF-8 (Windows) a list that is not well-formed UTF-8 is read in
/// `encoding`, as `dir /b >` writes it. A NUL-separated list is taken as it is.
/// False, with the PATHs read so far, when `in` holds more than `most` bytes.
bool read_path_list(std::istream& in, char separator, std::vector<std::string>& paths,
                    const platform::Encoding& encoding = platform::Encoding::system(),
                    std::uint64_t most = kMostPathListBytes);

}  // namespace korimba::cli
