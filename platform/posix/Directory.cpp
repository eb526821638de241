#include "platform/Directory.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/openat2.h>
#endif

#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

namespace korimba::platform {
namespace {

EntryInfo info_from(const struct stat& st) {
    EntryInfo info;
    info.is_folder = S_ISDIR(st.st_mode);
    info.write_ticks = ticks_from_unix_time(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    info.added_ticks = ticks_from_unix_time(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.is_file = S_ISREG(st.st_mode);
    info.is_link = S_ISLNK(st.st_mode);
    return info;
}

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

EntryType entry_type(unsigned char d_type) {
    switch (d_type) {
        case DT_DIR: return EntryType::Folder;
        case DT_LNK: return EntryType::Link;
        case DT_UNKNOWN: return EntryType::Unknown;
        default: return EntryType::File;
    }
}

[[maybe_unused]] EntryType listed_type(unsigned char d_type) {
    switch (d_type) {
        case DT_DIR: return EntryType::Folder;
        case DT_REG: return EntryType::File;
        case DT_LNK: return EntryType::Link;
        case DT_UNKNOWN: return EntryType::Unknown;
        default: return EntryType::Special;
    }
}

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Opens `path` below `base` a piece at a time, so that no lookup gets more
// than PATH_MAX bytes, or, with `one_by_one`, more than one component (and
// so no more links than that component's own). At most two descriptors are
// open at once. -1 with errno in `error` when a step fails.
int open_no_links(int base, const char* path, int& error);

int open_in_steps(int base, const char* path, std::size_t length, bool one_by_one, int& error,
                  bool no_links = false) {
    constexpr std::size_t kMaxStep = PATH_MAX - 1;
    std::string piece;
    int current = base;
    std::size_t pos = 0;
    while (pos < length) {
        std::size_t end = length;
        if (one_by_one) {
            // A leading "/" goes with the first component.
            const char* slash = static_cast<const char*>(std::memchr(path + pos + 1, '/', length - pos - 1));
            if (slash != nullptr) end = static_cast<std::size_t>(slash - path);
        } else if (length - pos > kMaxStep) {
            end = pos + kMaxStep;
            while (end > pos + 1 && path[end] != '/') --end;
            if (end == pos + 1) end = pos + kMaxStep;  // one name too long: let openat say so
        }
        piece.assign(path + pos, end - pos);
        int saved = 0;
        const int next = no_links ? open_no_links(current, piece.c_str(), saved) : ::openat(current, piece.c_str(), kOpenFlags);
        if (!no_links) saved = errno;
        if (current != base) ::close(current);
        if (next < 0) {
            error = saved;
            return -1;
        }
        current = next;
        pos = end;
        while (pos < length && path[pos] == '/') ++pos;
    }
    return current;
}

int open_long(int base, const char* path, std::size_t length, int& error) {
    if (length == 0) {
        error = ENOENT;  // as open("") says
        return -1;
    }
    if (length < PATH_MAX) {
        const int fd = ::openat(base, path, kOpenFlags);
        if (fd >= 0) return fd;
        error = errno;
        if (error != ELOOP) return -1;
    } else {
        const int fd = open_in_steps(base, path, length, false, error);
        if (fd >= 0 || error != ELOOP) return fd;
    }
    // Every link on the way counts towards one lookup's limit (40 on Linux),
    // and folders reached through links within links add up.
    return open_in_steps(base, path, length, true, error);
}

// Opens `path` (shorter than PATH_MAX) below `base` through no link: in one
// lookup where the kernel has openat2, else one component at a time, each
// with O_NOFOLLOW. -1 with errno in `error` (ELOOP for a link).
int open_no_links(int base, const char* path, int& error) {
    const bool one_name = std::strchr(path, '/') == nullptr;
    if (one_name) {
        const int fd = ::openat(base, path, kOpenFlags | O_NOFOLLOW);
        if (fd < 0) error = errno;
        return fd;
    }
#ifdef SYS_openat2
    static std::atomic<bool> missing{false};
    if (!missing.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(kOpenFlags | O_NOFOLLOW);
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, base, path, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        error = errno;
        // An older kernel, or a sandbox that forbids the call: the steps below do the same.
        if (error != ENOSYS && error != EPERM && error != E2BIG && error != EINVAL && error != EAGAIN) return -1;
        if (error == ENOSYS || error == EPERM) missing.store(true, std::memory_order_relaxed);
    }
#endif
    return open_in_steps(base, path, std::strlen(path), true, error, true);
}

}  // namespace

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<Folder> Folder::open(const std::string& path) {
    const int fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0) return std::nullopt;
    return Folder(fd);
}

std::optional<Folder> Folder::open(const std::string& path, int& error) {
    const int fd = open_long(AT_FDCWD, path.c_str(), path.size(), error);
    if (fd < 0) return std::nullopt;
    return Folder(fd);
}

std::optional<Folder> Folder::open_below(const char* path, std::size_t length, int& error) const {
    const int fd = open_long(fd_, path, length, error);
    if (fd < 0) return std::nullopt;
    return Folder(fd);
}

std::optional<Folder> Folder::open_inside(const char* path, std::size_t length, int& error) const {
    if (length == 0) {
        error = ENOENT;
        return std::nullopt;
    }
    const int fd = length < PATH_MAX ? open_no_links(fd_, path, error) : open_in_steps(fd_, path, length, false, error, true);
    if (fd < 0) return std::nullopt;
    return Folder(fd);
}

std::optional<Folder> Folder::open_parent() const {
    const int fd = ::openat(fd_, "..", kOpenFlags);
    if (fd < 0) return std::nullopt;
    return Folder(fd);
}

#ifdef __linux__
bool Folder::list(const std::function<bool(std::string_view, EntryType)>& visit) const {
    // The entries are read straight off our own descriptor: a DIR stream
    // would need a copy of it (dup, fcntl, close) for every folder walked.
    // An earlier listing left the offset at the end.
    ::lseek(fd_, 0, SEEK_SET);
    constexpr std::size_t kBufferSize = 32768;
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    bool first = true;
    for (;;) {
        const ssize_t got = ::getdents64(fd_, buffer.get(), kBufferSize);
        if (got < 0 && first) return false;
        if (got <= 0) return true;  // the end, or a failure part way: what was listed stands
        first = false;
        for (ssize_t pos = 0; pos < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + pos);
            pos += entry->d_reclen;
            if (!visit(entry->d_name, entry_type(entry->d_type))) return true;
        }
    }
}
#else
bool Folder::list(const std::function<bool(std::string_view, EntryType)>& visit) const {
    // The listing gets its own descriptor, so closing it leaves ours open.
    const int copy = ::dup(fd_);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);  // the copy shares the offset of any earlier listing
    while (const dirent* entry = ::readdir(dir)) {
        if (!visit(entry->d_name, entry_type(entry->d_type))) break;
    }
    ::closedir(dir);
    return true;
}
#endif

std::optional<EntryInfo> Folder::stat_entry(const char* name) const {
    struct stat st {};
    if (::fstatat(fd_, name, &st, 0) != 0) return std::nullopt;
    return info_from(st);
}

std::optional<EntryInfo> Folder::stat_entry_itself(const char* name) const {
    struct stat st {};
    if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info_from(st);
}

std::optional<EntryInfo> Folder::stat_path(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return info_from(st);
}

namespace {

// stat of `name` below `fd` with the birth time as added_ticks where the file
// system keeps one; without statx, or where it is refused (an old kernel, a
// seccomp filter), plain stat with the status change.
std::optional<EntryInfo> stat_born(int fd, const char* name, bool follow_links) {
    const int no_follow = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
#if defined(__linux__) && defined(STATX_BTIME)
    struct statx sx {};
    if (::statx(fd, name, no_follow | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        EntryInfo info;
        info.is_folder = S_ISDIR(sx.stx_mode);
        info.is_file = S_ISREG(sx.stx_mode);
        info.is_link = S_ISLNK(sx.stx_mode);
        info.write_ticks = ticks_from_unix_time(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        const auto& added = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime;
        info.added_ticks = ticks_from_unix_time(added.tv_sec, added.tv_nsec);
        info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        info.inode = sx.stx_ino;
        return info;
    }
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL) return std::nullopt;
#endif
    struct stat st {};
    if (::fstatat(fd, name, &st, no_follow) != 0) return std::nullopt;
    return info_from(st);
}

}  // namespace

std::optional<EntryInfo> Folder::stat_entry_born(const char* name, bool follow_links) const {
    return stat_born(fd_, name, follow_links);
}

std::optional<EntryInfo> Folder::stat_path_born(const std::string& path) { return stat_born(AT_FDCWD, path.c_str(), true); }

std::optional<EntryInfo> Folder::stat_self() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return info_from(st);
}

constexpr std::size_t kListingBufferSize = 32768;

FolderListing::FolderListing() : buffer_(new char[kListingBufferSize]) {}

FolderListing::~FolderListing() {
#ifndef __linux__
    if (stream_ != nullptr) ::closedir(static_cast<DIR*>(stream_));
#endif
    delete[] buffer_;
}

#ifdef __linux__
void FolderListing::start(const Folder& folder) {
    // A freshly opened descriptor is at its first entry: no lseek.
    fd_ = folder.fd_;
    used_ = pos_ = 0;
    error_ = 0;
}

bool FolderListing::next(std::string_view& name, EntryType& type) {
    for (;;) {
        if (pos_ >= used_) {
            if (fd_ < 0) return false;
            const ssize_t got = ::getdents64(fd_, buffer_, kListingBufferSize);
            if (got <= 0) {
                if (got < 0) error_ = errno;
                fd_ = -1;
                return false;
            }
            used_ = static_cast<std::size_t>(got);
            pos_ = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + pos_);
        pos_ += entry->d_reclen;
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        name = std::string_view(entry->d_name, std::strlen(entry->d_name));
        type = listed_type(entry->d_type);
        inode_ = entry->d_ino;
        return true;
    }
}
#else
void FolderListing::start(const Folder& folder) {
    if (stream_ != nullptr) ::closedir(static_cast<DIR*>(stream_));
    stream_ = nullptr;
    error_ = 0;
    // The stream gets its own descriptor, so closing it leaves the folder's open.
    const int copy = ::dup(folder.fd_);
    if (copy < 0) {
        error_ = errno;
        return;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        error_ = errno;
        ::close(copy);
        return;
    }
    stream_ = dir;
}

bool FolderListing::next(std::string_view& name, EntryType& type) {
    DIR* dir = static_cast<DIR*>(stream_);
    while (dir != nullptr) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error_ = errno;
            ::closedir(dir);
            stream_ = nullptr;
            return false;
        }
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        name = std::string_view(entry->d_name, std::strlen(entry->d_name));
        inode_ = entry->d_ino;
#ifdef _DIRENT_HAVE_D_TYPE
        type = listed_type(entry->d_type);
#else
        type = EntryType::Unknown;
#endif
        return true;
    }
    return false;
}
#endif

unsigned usable_cpu_count() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

std::size_t open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace korimba::platform
