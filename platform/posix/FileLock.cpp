#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/WriterMark.h"

namespace korimba::platform {
namespace {

bool fcntl_lock_held(int fd) {
    struct flock query {};
    query.l_type = F_WRLCK;  // conflicts with every read or write lock
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = writer_mark::kAt;  // every byte below the writers' mark
    query.l_pid = 0;  // required by F_OFD_GETLK
#ifdef F_OFD_GETLK
    if (::fcntl(fd, F_OFD_GETLK, &query) == 0) return query.l_type != F_UNLCK;
    if (errno != EINVAL) return false;
    query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_len = writer_mark::kAt;
#endif
    // F_GETLK only sees other processes' locks, which is what is asked.
    if (::fcntl(fd, F_GETLK, &query) != 0) return false;
    return query.l_type != F_UNLCK;
}

bool flock_held(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    if (errno == EWOULDBLOCK) return true;
    // NFS emulates flock with fcntl locks, and an exclusive one needs a
    // descriptor open for writing: a shared one still finds an exclusive holder.
    if (errno == EBADF && ::flock(fd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

// Whether the system's list of locks (/proc/locks) shows an flock held on
// the file `st`: a report that takes no lock, so that two probes at once
// never take each other for a holder. Nothing when the list cannot be read.
std::optional<bool> listed_flock(const struct stat& st) {
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string list;
    char buffer[16384];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) list.append(buffer, static_cast<std::size_t>(got));
    const bool read_whole = got == 0;
    ::close(fd);
    if (!read_whole) return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 10404 fe:00:10955713 0 EOF"; a waiter's line has "->" after the number.
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t end = list.find('\n', begin);
        if (end == std::string::npos) end = list.size();
        const std::string_view line(list.data() + begin, end - begin);
        begin = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view rest = line.substr(colon + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.starts_with("FLOCK ") && rest.find(file) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

LockProbe probe_file_lock(const std::string& path) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);  // O_NOATIME is for the owner only
    if (fd < 0) {
        // A lease holder (a file server serving the file, say) keeps the open from going ahead.
        return errno == EWOULDBLOCK ? LockProbe::Held : LockProbe::Unknown;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LockProbe::Unknown;
    }
    bool held = fcntl_lock_held(fd);
    if (!held) {
        const std::optional<bool> listed = listed_flock(st);
        held = listed ? *listed : flock_held(fd);
    }
    ::close(fd);
    return held ? LockProbe::Held : LockProbe::Free;
}

}  // namespace korimba::platform
