#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korimba::platform {
namespace {

bool fcntl_lock_held(int fd) {
    struct flock query {};
    query.l_type = F_WRLCK;  // conflicts with every read or write lock
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;  // the whole file
    query.l_pid = 0;  // required by F_OFD_GETLK
#ifdef F_OFD_GETLK
    if (::fcntl(fd, F_OFD_GETLK, &query) == 0) return query.l_type != F_UNLCK;
    if (errno != EINVAL) return false;
    query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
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
    const bool held = fcntl_lock_held(fd) || flock_held(fd);
    ::close(fd);
    return held ? LockProbe::Held : LockProbe::Free;
}

}  // namespace korimba::platform
