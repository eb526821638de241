#pragma once
// Test paths are written with "/"; these give them in the system's own form,
// so that a table of cases checks the same thing on every system.

#include <string>
#include <vector>

#include "platform/NativePath.h"

namespace korimba::testing {

/// `path` with each "/" as the system's separator ("\" on Windows).
inline std::string native(std::string path) {
    for (char& c : path)
        if (c == '/') c = platform::kNativeSeparator;
    return path;
}

inline std::vector<std::string> native(std::vector<std::string> paths) {
    for (auto& path : paths) path = native(std::move(path));
    return paths;
}

}  // namespace korimba::testing
