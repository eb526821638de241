#pragma once
// Folders as open descriptors (on Windows: open handles, with the folder's
// path). A walk opens each sub-folder relative to its parent, so it works past
// PATH_MAX and never re-resolves a path from the root; a listing is read whole
// and closed before the walk descends, so a deep walk holds one descriptor,
// and no listing buffer, per level.
//
// Walks that keep no descriptor per level open each folder by its path below
// an open base folder (open_below, which also takes paths longer than
// PATH_MAX) and read the entries with one FolderListing buffer per thread.
// Paths below a folder are written with the native separator (NativePath.h);
// errors are errno values on every system.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ErrorText.h"

namespace korimba::platform {

/// The type of a listed entry as far as the listing itself tells. Folder::list
/// reports special files (FIFOs, sockets, devices) as File; FolderListing as Special.
enum class EntryType { Folder, File, Link, Unknown, Special };

/// What stat tells about an entry (links followed unless asked otherwise).
struct EntryInfo {
    bool is_folder = false;
    std::int64_t write_ticks = 0;  ///< last write, 100 ns ticks since 1601-01-01 UTC
    /// When the file arrived, in the same ticks: on Windows its creation time
    /// (a copy sets it to now); on POSIX systems its status change, or its
    /// birth time from the _born calls where the file system keeps one.
    std::int64_t added_ticks = 0;
    std::uint64_t device = 0;  ///< on Windows: the volume's serial number
    std::uint64_t inode = 0;   ///< on Windows: the file index
    bool is_file = false;  ///< a regular file
    bool is_link = false;  ///< a symbolic link (only when links are not followed)
};

/// 100 ns ticks between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

/// The ticks of a POSIX time (seconds and nanoseconds since 1970), held at
/// the ends of the tick range when they lie beyond it: a file dated far in
/// the future stays newer than any threshold, one far in the past older.
constexpr std::int64_t ticks_from_unix_time(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kLargest = INT64_MAX, kSmallest = INT64_MIN;
    // A file system's nanoseconds are below a second; anything else is cut to that.
    if (nanoseconds < 0) nanoseconds = 0;
    if (nanoseconds > 999999999) nanoseconds = 999999999;
    if (seconds > (kLargest - kUnixEpochTicks) / kTicksPerSecond) return kLargest;
    if (seconds < kSmallest / kTicksPerSecond) return kSmallest;
    const std::int64_t whole = seconds * kTicksPerSecond + kUnixEpochTicks;
    return whole > kLargest - nanoseconds / 100 ? kLargest : whole + nanoseconds / 100;
}

/// An open folder. Move-only; closes on destruction.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    /// Opens the folder `path`, following links; nothing when it is no
    /// readable folder (missing, a file, no access, too long).
    static std::optional<Folder> open(const std::string& path);

    /// Opens the folder `path` (absolute, or relative to the current folder),
    /// following links, also when it is longer than PATH_MAX; nothing when it
    /// fails, with the reason (errno) in `error`.
    static std::optional<Folder> open(const std::string& path, int& error);
    /// Opens the folder `path` (`length` bytes, NUL-terminated, relative)
    /// below this one, following links; longer paths than PATH_MAX, and paths
    /// through more links than one lookup resolves, are opened a few
    /// components at a time. Nothing when it fails, with errno in `error`.
    /// On Windows nothing is opened until the folder's identity or parent is
    /// asked for: a folder that is missing or cannot be read shows when it is
    /// listed (one that vanished since its parent was listed lists as empty).
    std::optional<Folder> open_below(const char* path, std::size_t length, int& error) const;
    /// Opens the folder `path` (as for open_below) below this one without
    /// following any link on the way: a component that is a link fails with
    /// ELOOP. So a walk that lists a folder and then opens it cannot be led
    /// out of its tree by a folder swapped for a link meanwhile. On Windows
    /// the same as open_below.
    std::optional<Folder> open_inside(const char* path, std::size_t length, int& error) const;
    /// Opens the folder that holds this one: its "..", or on Windows the
    /// folder above its final path (a folder reached through a link is
    /// held by where it really is).
    std::optional<Folder> open_parent() const;

    /// Calls `visit` for each entry, "." and ".." included, in the platform's
    /// order, until it returns false. False when the folder could not be listed.
    bool list(const std::function<bool(std::string_view name, EntryType type)>& visit) const;

    /// stat of an entry of this folder, following links; nothing when it fails
    /// (a broken link, an entry that vanished).
    std::optional<EntryInfo> stat_entry(const char* name) const;
    /// lstat of an entry of this folder: a link is described, not followed.
    std::optional<EntryInfo> stat_entry_itself(const char* name) const;
    /// stat_entry and stat_entry_itself with added_ticks the birth time
    /// where the file system keeps one (statx on Linux), else the status
    /// change; an extra cost that only the arrival time needs. On Windows
    /// the same as the plain calls.
    std::optional<EntryInfo> stat_entry_born(const char* name, bool follow_links) const;
    /// stat of `path` (following links) with the birth time, as stat_entry_born.
    static std::optional<EntryInfo> stat_path_born(const std::string& path);
    /// stat of the folder itself.
    std::optional<EntryInfo> stat_self() const;

    /// stat of `path`, following links; nothing when it fails.
    static std::optional<EntryInfo> stat_path(const std::string& path);

private:
    friend class FolderListing;
#ifdef _WIN32
    Folder(std::wstring path, void* handle) : path_(std::move(path)), handle_(handle) {}
    void* handle() const;  // opened on first use; null when it cannot be
    std::wstring path_;      // "\\?\" form, no trailing separator except a root's
    // The open folder, for its identity and its final path: null until asked
    // for below a walk's root (INVALID_HANDLE_VALUE once it failed to open).
    mutable void* handle_ = nullptr;
#else
    explicit Folder(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

/// Reads the entries of one folder after another into one buffer: one
/// listing per thread serves a whole walk.
class FolderListing {
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    /// Starts on `folder`, which must be freshly opened (none of its entries
    /// read yet) and stay open until the listing ends.
    void start(const Folder& folder);
    /// The next entry other than "." and ".."; `name` stays valid, and
    /// NUL-terminated, until the next call. False at the end, or when reading
    /// failed part way: error() then gives errno.
    bool next(std::string_view& name, EntryType& type);
    int error() const { return error_; }
    /// The system's own code for error() where it has one (Windows); 0 otherwise.
    SystemCode system_code() const { return system_code_; }

    /// Whether the listing also tells each entry's last write, so that a file
    /// needs no stat: on Windows, not on POSIX systems.
    static constexpr bool kGivesWriteTicks =
#ifdef _WIN32
        true;
#else
        false;
#endif
    /// The last write of the entry that next() gave (a link's own), where
    /// kGivesWriteTicks; 0 otherwise.
    std::int64_t write_ticks() const { return write_ticks_; }
    /// The creation time of the entry that next() gave, where kGivesWriteTicks; 0 otherwise.
    std::int64_t creation_ticks() const { return creation_ticks_; }
    /// The inode of the entry that next() gave as the listing tells it: on
    /// a mount point, or on overlayfs, not the one stat tells. 0 on Windows.
    std::uint64_t inode() const { return inode_; }

private:
    std::int64_t write_ticks_ = 0;
    std::int64_t creation_ticks_ = 0;
    std::uint64_t inode_ = 0;
    int error_ = 0;
    SystemCode system_code_ = 0;
#ifdef _WIN32
    void* find_ = nullptr;       // the open search, or null
    void* find_data_ = nullptr;  // its entry, read ahead by one
    bool has_entry_ = false;     // find_data_ holds an entry not yet given out
    std::string name_;           // the entry's name in UTF-8
#else
    char* buffer_ = nullptr;
    std::size_t used_ = 0;
    std::size_t pos_ = 0;
    int fd_ = -1;
    void* stream_ = nullptr;  // the readdir stream where getdents64 is not there
#endif
};

/// How many CPUs this process may run on (its affinity mask), at least 1.
unsigned usable_cpu_count();

/// The soft limit of open descriptors; 0 when there is none to know.
std::size_t open_file_limit();

}  // namespace korimba::platform
