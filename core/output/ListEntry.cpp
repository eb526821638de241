#include "core/output/ListEntry.h"

#include <algorithm>

#include "core/output/FileUrl.h"
#include "core/output/RelativePath.h"

namespace korimba {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// True when a player would take the relative path `text` for something else
// than the path it is.
bool misread_as_written(std::string_view text) {
    if (text.empty()) return false;
    if (text.front() == '#' || is_blank(text.front())) return true;
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && colon < text.find('/');
}

}  // namespace

std::string list_entry(std::string_view path, std::string_view base, EntryForm form, PathStyle style) {
    if (form.full_path()) return std::string(path);
    if (form.relative) {
        if (auto reached = reached_relative_path(path, base, style)) {
            // A Windows name holds no "/" nor "\": each "\" is a separator.
            if (style == PathStyle::Windows) std::replace(reached->begin(), reached->end(), '\\', '/');
            if (form.url) return file_url(*reached, PathStyle::Posix);
            if (misread_as_written(*reached)) reached->insert(0, "./");
            return std::move(*reached);
        }
    }
    return form.url ? file_url(path, style) : std::string(path);
}

std::vector<std::string> list_entries(const std::vector<std::string>& paths, std::string_view base, EntryForm form,
                                      PathStyle style) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& path : paths) out.push_back(list_entry(path, base, form, style));
    return out;
}

}  // namespace korimba
