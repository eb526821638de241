#include "core/collection/FileFinder.h"

#include <algorithm>
#include <cerrno>

#include "core/text/Text.h"
#include "platform/Directory.h"

namespace korimba {
namespace {

bool is_dot_or_dot_dot(std::string_view name) { return name == "." || name == ".."; }

// "*.ext" patterns, which are all the session uses, compare as a suffix.
bool match_pattern_fully(const std::string& pattern, std::string_view name) {
    const bool plain_tail =
        pattern.size() > 1 && pattern[0] == '*' &&
        std::none_of(pattern.begin() + 1, pattern.end(), [](char c) { return c == '*' || c == '?'; });
    if (plain_tail) return ends_with_ignoring_ascii_case(name, std::string_view(pattern).substr(1));
    return wildcard_match(pattern, name);
}

// Every entry meets every pattern, so the common answer comes first: a
// pattern that ends in a plain character matches only names whose last byte
// is that character, case ignored.
inline bool match_pattern(const std::string& pattern, std::string_view name) {
    if (!pattern.empty()) {
        const char last = pattern.back();
        if (last != '*' && last != '?' && (name.empty() || fold_ascii(name.back()) != fold_ascii(last)))
            return false;
    }
    return match_pattern_fully(pattern, name);
}

}  // namespace

std::string as_folder_path(const std::string& path) {
    std::string fixed = path;
    if (fixed.empty() || fixed.back() != '/') fixed += '/';
    return fixed;
}

bool FileFinder::matches_any_pattern(std::string_view name) const {
    return std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& p) { return match_pattern(p, name); });
}

void FileFinder::report(const std::string& dir, std::string_view name) {
    std::string path;
    path.reserve(dir.size() + name.size());
    path.append(dir).append(name);
    for (const auto& p : patterns_) {
        if (stopped_) return;
        if (match_pattern(p, name) && on_found) on_found(path);
    }
}

void FileFinder::search(const std::string& folder) {
    platform::raise_open_file_limit();
    const std::string dir = as_folder_path(folder);
    auto root = platform::Folder::open(dir);
    if (!root) return;  // missing, unreadable or a file: an empty folder
    std::vector<Ancestor> ancestry;
    if (auto self = root->stat_self()) ancestry.push_back({self->device, self->inode});
    scan_folder(*root, dir, ancestry);
}

void FileFinder::scan_folder(const platform::Folder& folder, const std::string& dir, std::vector<Ancestor>& ancestry) {
    // One listing serves both steps: files are reported as they are listed,
    // sub-folders are walked afterwards in listing order.
    std::vector<std::string> subfolders;
    const bool listed = folder.list([&](std::string_view name, platform::EntryType type) {
        if (stopped_) return false;
        if (!is_dot_or_dot_dot(name)) {
            // A file that matches no pattern needs no copy of its name.
            if (type == platform::EntryType::Folder) {
                subfolders.emplace_back(name);
            } else if (type == platform::EntryType::File) {
                if (matches_any_pattern(name)) {
                    const std::string name_text(name);
                    if (auto info = folder.stat_entry(name_text.c_str());
                        info && !info->is_folder && info->write_ticks >= threshold_)
                        report(dir, name);
                }
            } else {
                // A link or an unknown type: only stat says what it is.
                const std::string name_text(name);
                if (auto info = folder.stat_entry(name_text.c_str())) {
                    if (info->is_folder)
                        subfolders.push_back(name_text);
                    else if (info->write_ticks >= threshold_ && matches_any_pattern(name))
                        report(dir, name);
                }
            }
        }
        if (on_entry) on_entry();
        return !stopped_;
    });
    if (!listed && on_error) on_error(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir, errno);

    for (const auto& name : subfolders) {
        if (stopped_) return;
        const std::string path = dir + name;
        auto child = folder.open_child(name.c_str());
        if (!child) {
            ++folders_walked_;
            // One that vanished since the listing is no loss to tell.
            if (errno != ENOENT && on_error) on_error(path, errno);
            continue;
        }
        const auto self = child->stat_self();
        if (self && std::any_of(ancestry.begin(), ancestry.end(), [&](const Ancestor& a) {
                return a.device == self->device && a.inode == self->inode;
            }))
            continue;  // a link back up the tree: not entered again
        ++folders_walked_;
        if (self) ancestry.push_back({self->device, self->inode});
        scan_folder(*child, path + '/', ancestry);
        if (self) ancestry.pop_back();
    }
}

}  // namespace korimba
