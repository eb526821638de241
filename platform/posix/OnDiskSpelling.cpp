#include "platform/OnDiskSpelling.h"

#include <optional>
#include <string_view>

#include <sys/stat.h>

#include "platform/AsciiCase.h"
#include "platform/Directory.h"

namespace korimba::platform {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` that `name` names when case is ignored.
std::optional<std::string> match_in(const std::string& folder, std::string_view name) {
    auto dir = Folder::open(folder);
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    dir->list([&](std::string_view entry, EntryType) {
        if (equal_ignoring_ascii_case(entry, name) && (!best || entry < *best)) best = std::string(entry);
        return true;
    });
    return best;
}

}  // namespace

std::string find_on_disk_spelling(const std::string& path, const std::string& base) {
    if (path.empty()) return {};
    // Where a relative path is looked up: `base`, or the current folder.
    const std::string anchor = (path[0] == '/' || base.empty()) ? std::string() : base + "/";
    if (exists(anchor + path)) return path;

    // prefix always names an existing folder (or is empty: the current one).
    std::string prefix;
    std::size_t pos = 0;
    if (path[0] == '/') {
        prefix = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string_view component(path.data() + pos, end - pos);
        if (!component.empty()) {
            std::string candidate = prefix + std::string(component);
            if (!exists(anchor + candidate)) {
                auto found = match_in(prefix.empty() ? (anchor.empty() ? std::string(".") : anchor) : anchor + prefix,
                                      component);
                if (!found) return {};
                candidate = prefix + *found;
            }
            prefix = std::move(candidate);
        }
        if (end == path.size()) break;
        prefix += '/';
        pos = end + 1;
    }
    return prefix;
}

}  // namespace korimba::platform
