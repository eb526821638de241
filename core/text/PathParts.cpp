#include "core/text/PathParts.h"

namespace korimba {

using platform::is_separator;

std::size_t root_length(std::string_view path, PathStyle style) {
    if (style == PathStyle::Posix) return !path.empty() && path.front() == '/' ? 1 : 0;
    const auto separator_at = [&](std::size_t i) { return i < path.size() && is_separator(path[i], true); };
    if (separator_at(0) && separator_at(1)) {
        // "\\server\share\": the server, the share and the separator after it.
        std::size_t pos = 2;
        for (int part = 0; part < 2; ++part) {
            while (pos < path.size() && !is_separator(path[pos], true)) ++pos;
            if (pos < path.size()) ++pos;
        }
        return pos;
    }
    if (separator_at(0)) return 1;
    const bool drive = path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') ||
                                                             (path[0] >= 'a' && path[0] <= 'z'));
    if (drive) return separator_at(2) ? 3 : 2;
    return 0;
}

std::string with_trailing_separator(std::string_view folder, PathStyle style) {
    std::string dir(folder);
    if (dir.empty() || dir.back() != separator_of(style)) dir += separator_of(style);
    return dir;
}

std::string joined_to_folder(const std::string& folder, const std::string& path, PathStyle style) {
    if (path.empty() || root_length(path, style) != 0 || folder.empty()) return path;
    return with_trailing_separator(folder, style) + path;
}

std::string_view path_separator(PathStyle style) { return style == PathStyle::Windows ? "\\" : "/"; }

std::string file_name_part(std::string_view path, PathStyle style) { return std::string(file_name_view(path, style)); }

std::string_view file_name_view(std::string_view path, PathStyle style) {
    const bool windows = style == PathStyle::Windows;
    // The last such separator, found from the end: only the name is read.
    for (std::size_t i = path.size(); i-- > 1;) {
        const bool splits = is_separator(path[i - 1], windows) || (windows && path[i - 1] == ':');
        if (splits && !is_separator(path[i], windows)) return path.substr(i);
    }
    return path;
}

std::string folder_part(std::string_view path, PathStyle style) { return std::string(folder_part_view(path, style)); }

std::string_view folder_part_view(std::string_view path, PathStyle style) {
    const char separator = style == PathStyle::Windows ? '\\' : '/';
    std::size_t pos = 0;
    std::size_t cut = 0;  // where the removed part begins
    // A root's separator stays; in the Windows style so do the two that open a
    // network path.
    if (pos < path.size() && path[pos] == separator) cut = ++pos;
    if (style == PathStyle::Windows && pos < path.size() && path[pos] == separator) cut = ++pos;
    while (pos < path.size()) {
        if (path[pos] == separator) {
            cut = pos;
        } else if (style == PathStyle::Windows && path[pos] == ':') {
            cut = ++pos;  // the drive stays, and so does the root after it
            if (pos < path.size() && path[pos] == separator) ++cut;
        }
        ++pos;
    }
    if (cut >= path.size()) return {};  // nothing to remove
    return path.substr(0, cut);
}

}  // namespace korimba
