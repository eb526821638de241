#pragma once
// The PATHs of --files-from: one per line, or each ending in a NUL byte
// (as 'find -print0' writes them).

#include <istream>
#include <string>
#include <vector>

namespace korimba::cli {

/// Appends the PATHs in `in`, each ending in `separator`, to `paths`; empty
/// ones are no PATH, and a last one without its separator counts too. A PATH
/// may hold any other byte, a NUL too (the session skips it with a warning).
void read_path_list(std::istream& in, char separator, std::vector<std::string>& paths);

}  // namespace korimba::cli
