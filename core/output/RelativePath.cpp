/*
 * Turns absolute entries into paths that start from a given folder, working on the text alone.
 * Entry and folder are first checked for a full root, then normalised and split into names after
 * the root. The names they share at the front are dropped, each folder name left becomes "..", and
 * the entry's remaining names follow. Where no such path exists the optional is empty, and the
 * public wrappers fall back to the entry's original text.
 */
#include "core/output/RelativePath.h"

#include "core/collection/GivenPath.h"
#include "platform/AsciiCase.h"
#include "platform/NativePath.h"

namespace korimba {
namespace {

bool is_separator(char c, PathStyle style) { return platform::is_separator(c, style == PathStyle::Windows); }

// The names after the root of a normalised path.
std::vector<std::string_view> names_of(std::string_view path, PathStyle style) {
    std::vector<std::string_view> names;
    std::size_t start = root_length(path, style);
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end], style)) ++end;
        // Empty names, as from a doubled or final separator, are dropped.
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// True when `path` names one place whatever the working folder: "/x", "C:\x",
// "\\srv\share\x"; not "C:x" nor "\x", whose drive or root comes from elsewhere.
bool fully_rooted(std::string_view path, PathStyle style) {
    const std::size_t root = root_length(path, style);
    if (style == PathStyle::Posix) return root > 0;
    if (root >= 3 && path[1] == ':') return is_separator(path[2], style);
    return root >= 2 && is_separator(path[0], style) && is_separator(path[1], style);
}

bool same_name(std::string_view a, std::string_view b, PathStyle style) {
    return style == PathStyle::Windows ? equal_ignoring_ascii_case(a, b) : a == b;
}

}  // namespace

std::optional<std::string> reached_relative_path(std::string_view entry, std::string_view folder, PathStyle style) {
    if (!fully_rooted(entry, style) || !fully_rooted(folder, style)) return std::nullopt;
    // Measured on the entry as given, so that a bare root such as "/" does not count as ending in
    // a folder mark.
    const std::size_t entry_root = root_length(entry, style);
    const std::string from = normalised_path(folder, {}, style);
    const std::string to = normalised_path(entry, {}, style);
    const std::size_t from_root = root_length(from, style);
    const std::size_t to_root = root_length(to, style);
    // ".." cannot climb past a root, so "C:\a" and "D:\b" have no relative path between them.
    if (to_root == 0 || !same_name(std::string_view(from).substr(0, from_root),
                                   std::string_view(to).substr(0, to_root), style))
        return std::nullopt;

    const std::vector<std::string_view> up = names_of(from, style);
    const std::vector<std::string_view> down = names_of(to, style);
    // Folder "/m/lists" and entry "/m/Albums/x.mp3" share one name: one ".." for "lists", then
    // "Albums/x.mp3", gives "../Albums/x.mp3".
    std::size_t shared = 0;
    while (shared < up.size() && shared < down.size() && same_name(up[shared], down[shared], style)) ++shared;

    const char separator = separator_of(style);
    std::string relative;
    for (std::size_t i = shared; i < up.size(); ++i) relative += relative.empty() ? ".." : std::string{separator} + "..";
    for (std::size_t i = shared; i < down.size(); ++i) {
        if (!relative.empty()) relative += separator;
        relative += down[i];
    }
    if (relative.empty()) relative = ".";
    // A folder entry ("D:\Music\") keeps its mark: the clean-up kept it for it.
    if (entry.size() > entry_root && is_separator(entry.back(), style)) relative += separator;
    return relative;
}

std::string relative_path(std::string_view entry, std::string_view folder, PathStyle style) {
    auto reached = reached_relative_path(entry, folder, style);
    // The fallback copies the entry unnormalised.
    return reached ? std::move(*reached) : std::string(entry);
}

std::vector<std::string> relative_paths(const std::vector<std::string>& entries, std::string_view folder,
                                        PathStyle style) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) out.push_back(relative_path(entry, folder, style));
    return out;
}

}  // namespace korimba
