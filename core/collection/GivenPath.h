#pragma once
// The paths that the user hands over on a command line.

#include <string>

namespace korimba {

/// The on-disk form of a given path: upper-cased, then looked up on disk
/// ignoring case; the empty text when it does not exist. A relative path is
/// looked up in `base` (the current folder when empty) and stays relative.
std::string resolve_given_path(const std::string& path, const std::string& base = {});

}  // namespace korimba
