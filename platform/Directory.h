#pragma once
// Folders as open descriptors. A walk opens each sub-folder relative to its
// parent's descriptor, so it works past PATH_MAX and never re-resolves a path
// from the root; a listing is read whole and closed before the walk descends,
// so a deep walk holds one descriptor, and no listing buffer, per level.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korimba::platform {

/// The type of a listed entry as far as the listing itself tells.
enum class EntryType { Folder, File, Link, Unknown };

/// What stat tells about an entry (links followed).
struct EntryInfo {
    bool is_folder = false;
    std::int64_t write_ticks = 0;  ///< last write, 100 ns ticks since 1601-01-01 UTC
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

/// 100 ns ticks between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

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
    /// Opens the sub-folder `name` of this folder, following links.
    std::optional<Folder> open_child(const char* name) const;

    /// Calls `visit` for each entry, "." and ".." included, in the platform's
    /// order, until it returns false. False when the folder could not be listed.
    bool list(const std::function<bool(std::string_view name, EntryType type)>& visit) const;

    /// stat of an entry of this folder, following links; nothing when it fails
    /// (a broken link, an entry that vanished).
    std::optional<EntryInfo> stat_entry(const char* name) const;
    /// stat of the folder itself.
    std::optional<EntryInfo> stat_self() const;

private:
    explicit Folder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

/// Raises the soft limit of open descriptors to the hard limit, once, so that
/// very deep walks do not run out of them.
void raise_open_file_limit();

}  // namespace korimba::platform
