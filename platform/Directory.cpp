#include "platform/Directory.h"

#include <memory>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korimba::platform {
namespace {

EntryInfo info_from(const struct stat& st) {
    EntryInfo info;
    info.is_folder = S_ISDIR(st.st_mode);
    info.write_ticks = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 10000000LL +
                       st.st_mtim.tv_nsec / 100 + kUnixEpochTicks;
    info.device = st.st_dev;
    info.inode = st.st_ino;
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

std::optional<Folder> Folder::open_child(const char* name) const {
    const int fd = ::openat(fd_, name, kOpenFlags);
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

std::optional<EntryInfo> Folder::stat_self() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return info_from(st);
}

void raise_open_file_limit() {
    static std::once_flag once;
    std::call_once(once, [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

}  // namespace korimba::platform
