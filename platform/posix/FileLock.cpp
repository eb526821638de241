#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether the system's list of locks (/proc/locks) shows an flock held on
// the file `st` by anyone but a probe: a process that holds the probe's mark
// on the same file holds its flock only for a moment. This process's own
// mark is left out, since its own flock attempt has just failed. Nothing
// when the list cannot be read.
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
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const std::string probe_at = std::to_string(writer_mark::kProbeAt);
    const std::string own_pid = std::to_string(::getpid());
    std::vector<std::string_view> flock_pids;
    std::vector<std::string_view> probing_pids;
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t end = list.find('\n', begin);
        if (end == std::string::npos) end = list.size();
        std::string_view line(list.data() + begin, end - begin);
        begin = end + 1;
        // "1: FLOCK  ADVISORY  WRITE 10404 fe:00:10955713 0 EOF"; a waiter's line has "->" after the number.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        line.remove_prefix(colon + 1);
        std::string_view field[7];
        std::size_t fields = 0;
        while (fields < 7) {
            const std::size_t from = line.find_first_not_of(' ');
            if (from == std::string_view::npos) break;
            line.remove_prefix(from);
            const std::size_t to = std::min(line.find(' '), line.size());
            field[fields++] = line.substr(0, to);
            line.remove_prefix(to);
        }
        if (fields < 7 || field[4] != file) continue;
        if (field[0] == "FLOCK") flock_pids.push_back(field[3]);
        if (field[0] == "POSIX" && field[2] == "READ" && field[5] == probe_at && field[6] == probe_at &&
            field[3] != own_pid && field[3] != "0")  // 0: a process that this one cannot see
            probing_pids.push_back(field[3]);
    }
    for (const std::string_view pid : flock_pids)
        if (std::find(probing_pids.begin(), probing_pids.end(), pid) == probing_pids.end()) return true;
    return false;
}

// Whether another process holds an flock on the file. Taking an exclusive one
// for a moment tells at once that nobody does, the usual case; only when that
// fails is the system's list of locks read, which is slow (the kernel waits
// for every CPU to pass a quiet point first) but tells a holder from another
// probe. Where the list cannot be read, a failed attempt means a holder.
bool flock_held(int fd, const struct stat& st) {
    (void)writer_mark::mark_probing(fd);  // where the file system has no such locks, unmarked
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);  // before the close drops the mark: no probe may see this flock unmarked
        return false;
    }
    if (errno == EWOULDBLOCK) return listed_flock(st).value_or(true);
    // NFS emulates flock with fcntl locks, and an exclusive one needs a
    // descriptor open for writing: a shared one still finds an exclusive holder.
    if (errno == EBADF && ::flock(fd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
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
    const bool held = fcntl_lock_held(fd) || flock_held(fd, st);
    ::close(fd);
    return held ? LockProbe::Held : LockProbe::Free;
}

}  // namespace korimba::platform
