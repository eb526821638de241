#include "core/collection/GivenPath.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>

#include "platform/LongPath.h"

namespace korimba {

std::string normalised_path(std::string_view path, std::string_view cwd) {
    std::string joined;
    if (!path.empty() && path.front() != '/' && !cwd.empty()) {
        joined.reserve(cwd.size() + 1 + path.size());
        joined.append(cwd).append("/").append(path);
        path = joined;
    }
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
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
    std::string normal = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) normal += '/';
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
    resolved.path = platform::find_long_path(normal);
    if (resolved.path.empty()) {
        // Why the exact spelling is not there: missing, or a folder on the way that may not be entered.
        struct stat st {};
        resolved.error = ::lstat(normal.c_str(), &st) == 0 ? ENOENT : errno;
    }
    return resolved;
}

}  // namespace korimba
