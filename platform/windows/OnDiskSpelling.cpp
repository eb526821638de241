#include "platform/OnDiskSpelling.h"

#include <windows.h>

#include "platform/NativePath.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

bool is_absolute(const std::wstring& path) {
    return (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) ||
           (path.size() >= 3 && path[1] == L':' && is_separator(path[2]));
}

}  // namespace

// Names on Windows are found with case ignored already; what the look-up adds
// is the long form of each 8.3 short name ("MUSIC~1" as "Music Videos").
std::string find_on_disk_spelling(const std::string& path, const std::string& base) {
    if (path.empty()) return {};
    const std::wstring wide = windows::widen(path);
    std::wstring anchor;
    if (!is_absolute(wide) && !base.empty()) {
        anchor = windows::widen(base);
        if (!is_separator(anchor.back())) anchor += L'\\';
    }
    const std::wstring full = anchor + wide;
    std::wstring long_path(MAX_PATH, L'\0');
    DWORD n = ::GetLongPathNameW(full.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
    if (n >= long_path.size()) {
        long_path.resize(n);
        n = ::GetLongPathNameW(full.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
    }
    if (n == 0 || n >= long_path.size()) return {};
    long_path.resize(n);
    // Comes back relative to `base`, as it was given; the anchor itself is
    // not looked at for its own short names.
    if (!anchor.empty()) {
        if (long_path.compare(0, anchor.size(), anchor) != 0) return path;
        long_path.erase(0, anchor.size());
    }
    return windows::narrow(long_path);
}

}  // namespace korimba::platform
