#pragma once
// The file finder: walks a folder tree and reports each file whose name
// matches a pattern and whose last write is at or after a threshold.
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

class ClsFindFile {
public:
    /// Raised once for every file reported, with its full path.
    std::function<void(const std::string& FindFileName)> Find;
    /// Called after every listed entry; the host runs its waiting events there.
    /// May call StopSerch, or let go of its own reference to this instance.
    std::function<void()> Yield;

    /// Stores FixDirPath of the text; no effect on any search.
    void ParentDirPath(const std::string& tParentDirPath);
    /// The folder recorded under `Index` (from 0); std::out_of_range outside.
    const std::string& FindDir(int Index) const;
    /// How many folders all searches of this instance have recorded.
    int ListCount() const;

    const std::string& Pattern() const { return pattern_; }
    /// Sets the single pattern, stored unchanged; clears a pattern list.
    void Pattern(const std::string& tPattern);
    /// Sets several patterns, tested in this order; empty: the single pattern.
    void Patterns(std::vector<std::string> tPatterns);

    /// The threshold read back as a local date-time.
    double Date_Time() const;
    /// Sets the threshold: the local date-time rounded to 1/10000 day (halves to
    /// even), as the UTC instant it names on the local clock.
    void Date_Time(double tDate_Time);
    /// The threshold in 100 ns ticks since 1601-01-01 UTC; 0 until set.
    std::int64_t ThresholdTicks() const { return threshold_; }
    void ThresholdTicks(std::int64_t ticks) { threshold_ = ticks; }

    /// One search under `DirPath`; returns when the walk is complete or stopped.
    void SearchFiles(const std::string& DirPath);
    /// Ends the running search at its next entry and every later one at once.
    void StopSerch() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

    /// Trailing blanks removed, then "/" appended unless already there.
    static std::string FixDirPath(const std::string& path);

private:
    struct Ancestor {
        std::uint64_t device, inode;
    };
    void ScanFolder(const platform::Folder& folder, const std::string& dir, std::vector<Ancestor>& ancestry);
    bool MatchesAnyPattern(std::string_view name) const;
    void Report(const std::string& dir, std::string_view name);

    std::string parent_dir_;
    std::vector<std::string> folders_;
    std::string pattern_;
    std::vector<std::string> patterns_;
    bool stopped_ = false;
    std::int64_t threshold_ = 0;
};

}  // namespace korimba
