#pragma once
// The file finder: walks a folder tree and reports each file whose name
// matches one of its patterns and whose last write is at or after a threshold.
//
// One walk serves a whole list of patterns: every file entry is tested against
// each pattern in order and reported once per pattern it matches, so one walk
// leaves the same reports as one walk per pattern would (in another order).
//
// Report order: the root's files in listing order; then for each sub-folder, in
// listing order, its files followed by its own sub-folders, recursively.
//
// Links: a link to a file reports with its target's time; a broken link is not
// reported; a link to a folder is walked unless that folder is already on the
// ancestry of the walk (same device and inode), so cycles end.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korimba {

namespace platform {
class Folder;
}

/// `path` with "/" appended unless already there: the form in which the
/// finder joins names to a folder. Blanks at the end belong to the name.
std::string as_folder_path(const std::string& path);

class FileFinder {
public:
    /// Called once for every file reported, with its full path.
    std::function<void(const std::string& path)> on_found;
    /// Called for every folder below the root that could not be opened or
    /// listed, with its full path and errno; the walk goes on.
    std::function<void(const std::string& path, int error)> on_error;
    /// Called after every listed entry; the host runs its waiting events there
    /// and may call stop().
    std::function<void()> on_entry;

    /// The patterns a name must match (wildcards, ASCII case ignored), tested in this order.
    void set_patterns(std::vector<std::string> patterns) { patterns_ = std::move(patterns); }
    /// The earliest last write reported, in 100 ns ticks since 1601-01-01 UTC; 0 until set.
    void set_threshold(std::int64_t ticks) { threshold_ = ticks; }
    std::int64_t threshold() const { return threshold_; }

    /// One search under `folder`; returns when the walk is complete or stopped.
    void search(const std::string& folder);
    /// Ends the running search at its next entry and every later one at once.
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

    /// How many folders all searches of this finder have walked into.
    std::size_t folders_walked() const { return folders_walked_; }

private:
    struct Ancestor {
        std::uint64_t device, inode;
    };
    void scan_folder(const platform::Folder& folder, const std::string& dir, std::vector<Ancestor>& ancestry);
    bool matches_any_pattern(std::string_view name) const;
    void report(const std::string& dir, std::string_view name);

    std::vector<std::string> patterns_;
    std::size_t folders_walked_ = 0;
    bool stopped_ = false;
    std::int64_t threshold_ = 0;
};

}  // namespace korimba
