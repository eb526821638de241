#include "core/collection/ClsFindFile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/collection/DateTime.h"
#include "core/text/Text.h"
#include "platform/Directory.h"
#include "platform/LocalTime.h"

namespace korimba {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerTenThousandth = 86400000;  // 8.64 s
constexpr std::int64_t kDateTimeEpochUnixSeconds = 25569LL * 86400;  // 1899-12-30 to 1970-01-01
constexpr std::int64_t kUnixEpochSeconds = platform::kUnixEpochTicks / kTicksPerSecond;

bool is_dot_or_dot_dot(std::string_view name) { return name == "." || name == ".."; }

// "*.ext" patterns, which are all the intake uses, compare as a suffix.
bool match_pattern_fully(const std::string& pattern, std::string_view name) {
    const bool plain_tail =
        pattern.size() > 1 && pattern[0] == '*' &&
        std::none_of(pattern.begin() + 1, pattern.end(), [](char c) { return c == '*' || c == '?'; });
    if (plain_tail) {
        const std::string_view tail = std::string_view(pattern).substr(1);
        return name.size() >= tail.size() &&
               equal_ignoring_ascii_case(name.substr(name.size() - tail.size()), tail);
    }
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

std::string ClsFindFile::FixDirPath(const std::string& path) {
    std::string fixed = path;
    while (!fixed.empty() && fixed.back() == ' ') fixed.pop_back();
    if (fixed.empty() || fixed.back() != '/') fixed += '/';
    return fixed;
}

void ClsFindFile::ParentDirPath(const std::string& tParentDirPath) { parent_dir_ = FixDirPath(tParentDirPath); }

const std::string& ClsFindFile::FindDir(int Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= folders_.size())
        throw std::out_of_range("FindDir: no folder recorded under index " + std::to_string(Index));
    return folders_[static_cast<std::size_t>(Index)];
}

int ClsFindFile::ListCount() const { return static_cast<int>(folders_.size()); }

void ClsFindFile::Pattern(const std::string& tPattern) {
    pattern_ = tPattern;
    patterns_.clear();
}

void ClsFindFile::Patterns(std::vector<std::string> tPatterns) { patterns_ = std::move(tPatterns); }

void ClsFindFile::Date_Time(double tDate_Time) {
    // Ticks since 1899-12-30 on the local clock, on the 8.64 s grid.
    const std::int64_t local_ticks = round_to_ten_thousandths(tDate_Time) * kTicksPerTenThousandth;
    std::int64_t seconds = local_ticks / kTicksPerSecond;
    std::int64_t below = local_ticks % kTicksPerSecond;
    if (below < 0) {
        below += kTicksPerSecond;
        --seconds;
    }
    // The zone rules work in whole seconds; the part below a second rides along.
    const CivilTime civil = from_date_time(static_cast<double>(seconds) / 86400.0);
    const std::int64_t local_unix = seconds - kDateTimeEpochUnixSeconds;
    const auto utc = platform::local_to_unix_seconds(civil);
    // Outside the zone rules' range the reading is taken as UTC.
    const std::int64_t utc_unix = utc ? *utc : local_unix;
    threshold_ = (utc_unix + kUnixEpochSeconds) * kTicksPerSecond + below;
}

double ClsFindFile::Date_Time() const {
    std::int64_t seconds = threshold_ / kTicksPerSecond - kUnixEpochSeconds;
    std::int64_t below = threshold_ % kTicksPerSecond;
    if (below < 0) {
        below += kTicksPerSecond;
        --seconds;
    }
    const auto local = platform::unix_seconds_to_local(seconds);
    const std::int64_t local_seconds =
        local ? std::llround(to_date_time(*local) * 86400.0) : seconds + kDateTimeEpochUnixSeconds;
    const std::int64_t local_ticks = local_seconds * kTicksPerSecond + below;
    // Back on the grid that writing put it on.
    const double q = std::floor(static_cast<double>(local_ticks) / kTicksPerTenThousandth + 0.5);
    return q / 10000.0;
}

bool ClsFindFile::MatchesAnyPattern(std::string_view name) const {
    if (patterns_.empty()) return match_pattern(pattern_, name);
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const std::string& p) { return match_pattern(p, name); });
}

void ClsFindFile::Report(const std::string& dir, std::string_view name) {
    std::string path;
    path.reserve(dir.size() + name.size());
    path.append(dir).append(name);
    if (patterns_.empty()) {
        if (!stopped_ && Find) Find(path);
        return;
    }
    for (const auto& p : patterns_) {
        if (stopped_) return;
        if (match_pattern(p, name) && Find) Find(path);
    }
}

void ClsFindFile::SearchFiles(const std::string& DirPath) {
    platform::raise_open_file_limit();
    const std::string dir = FixDirPath(DirPath);
    auto root = platform::Folder::open(dir);
    if (!root) return;  // missing, unreadable or a file: an empty folder
    std::vector<Ancestor> ancestry;
    if (auto self = root->stat_self()) ancestry.push_back({self->device, self->inode});
    ScanFolder(*root, dir, ancestry);
}

void ClsFindFile::ScanFolder(const platform::Folder& folder, const std::string& dir,
                             std::vector<Ancestor>& ancestry) {
    // One listing serves both steps: files are reported as they are listed,
    // sub-folders are walked afterwards in listing order.
    std::vector<std::string> subfolders;
    folder.list([&](std::string_view name, platform::EntryType type) {
        if (stopped_) return false;
        if (!is_dot_or_dot_dot(name)) {
            // A file that matches no pattern needs no copy of its name.
            if (type == platform::EntryType::Folder) {
                subfolders.emplace_back(name);
            } else if (type == platform::EntryType::File) {
                if (MatchesAnyPattern(name)) {
                    const std::string name_text(name);
                    if (auto info = folder.stat_entry(name_text.c_str()); info && !info->is_folder &&
                                                                       info->write_ticks >= threshold_)
                        Report(dir, name);
                }
            } else {
                // A link or an unknown type: only stat says what it is.
                const std::string name_text(name);
                if (auto info = folder.stat_entry(name_text.c_str())) {
                    if (info->is_folder)
                        subfolders.push_back(name_text);
                    else if (info->write_ticks >= threshold_ && MatchesAnyPattern(name))
                        Report(dir, name);
                }
            }
        }
        if (Yield) Yield();
        return !stopped_;
    });

    for (const auto& name : subfolders) {
        if (stopped_) return;
        const std::string path = dir + name;
        auto child = folder.open_child(name.c_str());
        if (!child) {
            folders_.push_back(path);  // vanished or unreadable: found, but an empty folder
            continue;
        }
        const auto self = child->stat_self();
        if (self && std::any_of(ancestry.begin(), ancestry.end(), [&](const Ancestor& a) {
                return a.device == self->device && a.inode == self->inode;
            }))
            continue;  // a link back up the tree: not entered again
        folders_.push_back(path);
        if (self) ancestry.push_back({self->device, self->inode});
        ScanFolder(*child, path + '/', ancestry);
        if (self) ancestry.pop_back();
    }
}

}  // namespace korimba
