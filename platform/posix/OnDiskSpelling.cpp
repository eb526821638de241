#include "platform/OnDiskSpelling.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/AsciiCase.h"
#include "platform/Directory.h"

namespace korimba::platform {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entries of `folder` that `name` names when case is ignored, smallest by bytes first.
std::vector<std::string> matches_in(const std::string& folder, std::string_view name) {
    std::vector<std::string> found;
    auto dir = Folder::open(folder);
    if (!dir) return found;
    dir->list([&](std::string_view entry, EntryType) {
        if (equal_ignoring_ascii_case(entry, name)) found.emplace_back(entry);
        return true;
    });
    std::sort(found.begin(), found.end());
    return found;
}

// The rest of the path from `components[i]` on, below the existing `prefix`.
// A name can match several entries (a file MUSIC beside a folder music); the
// first that leads on is taken, so a dead end is left for the next one.
std::optional<std::string> resolve_from(const std::string& anchor, const std::string& prefix,
                                        const std::vector<std::string_view>& components, std::size_t i) {
    if (i == components.size()) return prefix;
    const std::string joined = prefix.empty() || prefix.back() == '/' ? prefix : prefix + "/";
    const std::string_view component = components[i];
    const std::string exact = joined + std::string(component);
    if (exists(anchor + exact))
        if (auto rest = resolve_from(anchor, exact, components, i + 1)) return rest;
    const std::string folder = joined.empty() ? (anchor.empty() ? std::string(".") : anchor) : anchor + joined;
    for (const std::string& name : matches_in(folder, component)) {
        if (name == component) continue;  // tried above
        if (auto rest = resolve_from(anchor, joined + name, components, i + 1)) return rest;
    }
    return std::nullopt;
}

}  // namespace

std::string find_on_disk_spelling(const std::string& path, const std::string& base) {
    if (path.empty()) return {};
    // Where a relative path is looked up: `base`, or the current folder.
    const std::string anchor = (path[0] == '/' || base.empty()) ? std::string() : base + "/";
    if (exists(anchor + path)) return path;

    std::vector<std::string_view> components;
    std::size_t pos = path[0] == '/' ? 1 : 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        if (end > pos) components.emplace_back(path.data() + pos, end - pos);
        pos = end + 1;
    }
    auto found = resolve_from(anchor, path[0] == '/' ? "/" : "", components, 0);
    if (!found) return {};
    if (path.back() == '/' && found->back() != '/') *found += '/';  // kept as given: it asks for a folder
    return *found;
}

}  // namespace korimba::platform
