#include "core/collection/GivenPath.h"

#include <cerrno>
#include <vector>

#include "core/text/PathParts.h"
#include "platform/CommandLine.h"
#include "platform/OnDiskSpelling.h"
#include "platform/PathKind.h"

namespace korimba {

namespace {

bool same_ignoring_ascii_case(char a, char b) { return (a | 0x20) == (b | 0x20); }

// "\\?\C:\x" and "\\.\C:\x" as "C:\x", "\\?\UNC\server\share" as
// "\\server\share": many players refuse the long forms in a playlist, and a
// comparison of folders (--relative) must see one folder in one spelling.
// Other device paths ("\\.\pipe\x", a volume by its GUID) have no ordinary
// form and stay as they are.
void drop_device_prefix(std::string& p) {
    if (p.size() < 4 || p[0] != '\\' || p[1] != '\\' || (p[2] != '?' && p[2] != '.') || p[3] != '\\') return;
    const std::string_view rest = std::string_view(p).substr(4);
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (rest.size() >= 2 && letter(rest[0]) && rest[1] == ':' && (rest.size() == 2 || rest[2] == '\\')) {
        p.erase(0, 4);
        if (p.size() == 2) p += '\\';  // the drive itself, not its current folder
    } else if (rest.size() >= 4 && same_ignoring_ascii_case(rest[0], 'U') && same_ignoring_ascii_case(rest[1], 'N') &&
               same_ignoring_ascii_case(rest[2], 'C') && rest[3] == '\\') {
        p.replace(0, 7, "\\");  // "\\?\UNC\server" as "\\server"
    }
}

// The Windows path `path` with its root made whole from `cwd`: "/" becomes
// "\", a relative path and one with only a drive ("C:x") or only a separator
// ("\x") take what they lack from `cwd` (a drive-relative path on another
// drive than `cwd` starts at that drive's own current folder, which Windows
// keeps for each drive, else at its root).
std::string anchored_windows_path(std::string_view path, std::string_view cwd) {
    std::string p(path);
    for (char& c : p)
        if (c == '/') c = '\\';
    drop_device_prefix(p);
    const std::size_t root = root_length(p, PathStyle::Windows);
    const std::size_t cwd_root = root_length(cwd, PathStyle::Windows);
    const bool cwd_absolute = cwd_root >= 3;  // "C:\" or "\\server\share"
    const auto in_cwd = [&](std::string_view rest) {
        std::string joined(cwd);
        joined += '\\';
        joined.append(rest);
        return joined;
    };
    if (root == 0) return cwd.empty() ? p : in_cwd(p);
    if (root == 1) {  // "\x": the root of cwd's drive or share
        if (!cwd_absolute) return p;
        std::string joined(cwd.substr(0, cwd_root));
        if (joined.back() != '\\' && joined.back() != '/') joined += '\\';
        joined.append(p, 1);
        return joined;
    }
    if (root == 2) {  // "C:x"
        if (cwd_absolute && cwd.size() >= 2 && cwd[1] == ':' && same_ignoring_ascii_case(cwd[0], p[0]))
            return in_cwd(std::string_view(p).substr(2));
        std::string folder = platform::current_folder_of_drive(p[0]);
        if (folder.size() < 3 || !same_ignoring_ascii_case(folder[0], p[0]) || folder[1] != ':') folder = p.substr(0, 2);
        if (folder.back() != '\\') folder += '\\';
        return folder + p.substr(2);
    }
    return p;
}

}  // namespace

std::string normalised_path(std::string_view path, std::string_view cwd, PathStyle style) {
    const char separator = separator_of(style);
    std::string joined;
    if (style == PathStyle::Windows) {
        joined = anchored_windows_path(path, cwd);
        path = joined;
    } else if (!path.empty() && path.front() != '/' && !cwd.empty()) {
        joined.reserve(cwd.size() + 1 + path.size());
        joined.append(cwd).append("/").append(path);
        path = joined;
    }
    const std::size_t root = root_length(path, style);
    const bool absolute = root > 0;
    std::vector<std::string_view> parts;
    std::size_t pos = root;
    while (pos <= path.size()) {
        std::size_t end = path.find(separator, pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            // Above the root is the root; a relative path keeps the ".." it cannot resolve.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    // A root keeps its separator: "/", "C:\", "\\server\share\".
    std::string normal(path.substr(0, root));
    if (root > 2 && normal.back() != separator) normal += separator;  // "\\server\share" alone
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 || (!normal.empty() && normal.back() != separator)) normal += separator;
        normal.append(parts[i]);
    }
    if (normal.empty() && !path.empty()) normal = ".";
    return normal;
}

GivenPath resolve_given_path(std::string_view given, std::string_view cwd) {
    GivenPath resolved;
    if (given.empty()) {
        resolved.error = ENOENT;
        return resolved;
    }
    const std::string normal = normalised_path(given, cwd);
    resolved.path = platform::find_on_disk_spelling(normal);
    if (resolved.path.empty()) {
        // Why the exact spelling is not there: missing, or a folder on the way that may not be entered.
        const platform::PathStatus status = platform::path_status(normal);
        resolved.error = status.error == 0 ? ENOENT : status.error;
        resolved.system_code = status.error == 0 ? 0 : status.system_code;
    }
    return resolved;
}

}  // namespace korimba
