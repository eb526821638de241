#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/AtomicWriteSteps.h"
#include "platform/posix/InterruptCleanup.h"

namespace korimba::platform {
namespace {

std::string folder_of(const std::string& path);

// In a folder that everyone may write to and only owners may clean (sticky,
// as /tmp), what another user put there is theirs: a link of theirs is not
// followed, a file of theirs not replaced, unless the folder is theirs too.
// This is the kernel's protected_symlinks and protected_regular rule; the
// writer resolves and renames itself, so the kernel never applies it here.
bool planted_by_other(const std::string& path, const struct stat& entry) {
    struct stat folder {};
    if (::stat(folder_of(path).c_str(), &folder) != 0) return false;  // the steps below fail and say why
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

// The file a write replaces: links are followed one by one, so that the file
// a link names is replaced and the link stays; a dangling link is replaced
// itself. False when a link may not be followed.
bool resolve_target(const std::string& path, std::string& target) {
    target = path;
    // Past the system's own limit of links in a row the steps below fail with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        if (planted_by_other(target, link)) return false;
        struct stat end {};
        if (::stat(target.c_str(), &end) != 0) return true;  // dangling
        std::string text(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return true;
        text.resize(static_cast<std::size_t>(length));
        std::string next = text.front() == '/' ? text : folder_of(target) + "/" + text;
        // Links of /proc name no path ("pipe:[…]"); the system follows them itself.
        struct stat there {};
        if (::lstat(next.c_str(), &there) != 0) return true;
        target = std::move(next);
    }
    return true;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string random_suffix() {
    // Seeded again in a forked child, which would otherwise pick its parent's names.
    static thread_local pid_t seeded_for = 0;
    static thread_local std::mt19937_64 engine;
    if (seeded_for != ::getpid()) {
        seeded_for = ::getpid();
        engine.seed(std::random_device{}() ^ static_cast<unsigned long>(seeded_for));
    }
    return atomic_write::temporary_suffix<char>(engine);
}

// A file without any write permission bit is read-only even to root, who may
// write anything; otherwise the kernel knows (ACLs, ownership, mounts).
bool may_replace(const std::string& target, const struct stat& old) {
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// The folder the temporary file goes in; one that may be entered but not
// listed is still written in, without looking for abandoned files.
int open_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Without a lock of its own nobody holds a temporary file: it is left over.
// NFS takes an exclusive flock only on a descriptor open for writing.
bool lock_free(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    return errno == EBADF && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
}

// Removes this target's temporary files that no writer holds locked: those of
// a write that crashed or was killed. The lock is kept while removing, so a
// writer that has just created the file cannot take it, and takes a new name.
void remove_abandoned_temporaries(int folder_fd, const std::string& prefix) {
    // In a shared folder another user's file of that name is theirs to clean.
    struct stat folder {};
    const bool shared = ::fstat(folder_fd, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
                        (folder.st_mode & S_IWOTH) != 0;
    const int list_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return;
    DIR* dir = ::fdopendir(list_fd);
    if (dir == nullptr) {
        ::close(list_fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (atomic_write::is_temporary_name<char>(entry->d_name, prefix)) names.emplace_back(entry->d_name);
    ::closedir(dir);

    for (const auto& name : names) {
        const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // Checked again under the lock: a writer may have renamed it into place meanwhile.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && (!shared || held.st_uid == ::geteuid()) &&
            lock_free(fd) &&
            ::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            (void)::unlinkat(folder_fd, name.c_str(), 0);
        ::close(fd);
    }
}

// A temporary file being written: locked from its creation until it is
// renamed into place, and removed if a signal ends the process.
struct Temporary {
    int folder_fd = -1;
    std::string name;
    int fd = -1;       // written and closed
    int lock_fd = -1;  // the same open file, so the lock outlasts close(fd) until the rename
    int watch = -1;
};

// Lets the temporary file go: removed unless `keep` (it has become the target).
void release(Temporary& temp, bool keep) {
    if (!keep) ::unlinkat(temp.folder_fd, temp.name.c_str(), 0);
    unwatch_temporary(temp.watch);
    if (temp.fd >= 0) ::close(temp.fd);
    if (temp.lock_fd >= 0) ::close(temp.lock_fd);
}

// A cleaner may have opened the new file before it was locked. Then either it
// holds the lock, or it has already removed the file (no link left).
bool lock_new_temporary(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    // Any other error: the file system has no such locks, and no cleaner can take one either.
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Creates the temporary file beside the target. O_EXCL with mode 0666 lets the
// kernel apply the umask and the folder's default ACL, as for any new file.
// Returns 0 or the errno of the failure.
int create_temporary(Temporary& temp, const std::string& prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.name = prefix + random_suffix();
        const InterruptsHeld held;  // the file is watched from the moment it exists
        const int watch = reserve_watch(temp.folder_fd, temp.name.c_str());
        const int fd = ::openat(temp.folder_fd, temp.name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            const int error = errno;
            unwatch_temporary(watch);
            if (error == EEXIST) continue;
            return error;
        }
        if (!lock_new_temporary(fd)) {
            unwatch_temporary(watch);
            ::close(fd);  // the cleaner that holds it removes it
            continue;
        }
        arm_watch(watch);
        temp.watch = watch;
        temp.fd = fd;
        temp.lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (temp.lock_fd < 0) {
            const int error = errno;
            release(temp, false);
            return error;
        }
        return 0;
    }
    return EEXIST;
}

long default_write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

// A pipe or a character device is written to, not replaced: there is no old
// file to keep and nothing to rename.
WriteResult write_straight(const std::string& path, const ByteSource& source, const WriteCall& write_call) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return WriteResult::failure(errno);
    const int error = atomic_write::write_pieces(fd, source, write_call ? write_call : default_write);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) return WriteResult::failure(errno);
    return error != 0 ? WriteResult::failure(error) : WriteResult{};
}

class FolderHandle {
public:
    explicit FolderHandle(const std::string& folder) : fd_(open_folder(folder)) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

WriteResult write_file_atomically(const std::string& path, std::string_view contents, const WriteCall& write_call) {
    return write_file_atomically(
        path, [contents](const std::function<bool(std::string_view)>& put) { put(contents); }, write_call);
}

WriteResult write_file_atomically(const std::string& path, const ByteSource& source, const WriteCall& write_call) {
    if (path.empty()) return WriteResult::failure(ENOENT);
    // The system would stop at the NUL and write to a shorter name than the one reported.
    if (path.find('\0') != std::string::npos) return WriteResult::failure(EINVAL);
    std::string target;
    if (!resolve_target(path, target)) return WriteResult::planted_by_other();

    struct stat old {};
    const bool had_old = ::stat(target.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) return WriteResult::failure(EISDIR);
    // A pipe or a terminal (/dev/stdout) takes the bytes as they come.
    if (had_old && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode))) return write_straight(target, source, write_call);
    // Any other device, or a socket, is never replaced by a plain file.
    if (had_old && !S_ISREG(old.st_mode)) return WriteResult::failure(EINVAL);
    if (had_old && planted_by_other(target, old)) return WriteResult::planted_by_other();
    if (had_old && !may_replace(target, old)) return WriteResult::read_only_file();

    const FolderHandle folder(folder_of(target));
    if (folder.fd() < 0) return WriteResult::failure(errno);
    const std::string target_name = name_of(target);
    const std::string prefix = atomic_write::temporary_prefix<char>(target_name);
    remove_abandoned_temporaries(folder.fd(), prefix);

    install_interrupt_cleanup();
    Temporary temp;
    temp.folder_fd = folder.fd();
    if (const int error = create_temporary(temp, prefix); error != 0) return WriteResult::failure(error);

    const auto fail = [&](int error) {
        release(temp, false);
        return WriteResult::failure(error);
    };

    if (had_old) {
        if (::fchmod(temp.fd, old.st_mode & 07777) != 0) return fail(errno);
        // Only root may give a file away; for anyone else the new file stays
        // theirs, and the refusal is no failure. (A cast to void does not
        // silence GCC's warn_unused_result, which the hardened flags turn on.)
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int refused = ::fchown(temp.fd, old.st_uid, old.st_gid);
        }
    }

    if (const int error = atomic_write::write_pieces(temp.fd, source, write_call ? write_call : default_write); error != 0)
        return fail(error);
    if (::fsync(temp.fd) != 0) return fail(errno);
    // Network file systems may report a failed write only at close. The lock
    // stays with the duplicate until the rename.
    const int closed = ::close(temp.fd);
    temp.fd = -1;
    if (closed != 0) return fail(errno);
    if (::renameat(folder.fd(), temp.name.c_str(), folder.fd(), target_name.c_str()) != 0) return fail(errno);
    release(temp, true);
    // Makes the rename itself durable; the file is already in place, so a
    // failure here is no failure of the write.
    (void)::fsync(folder.fd());
    return {};
}

}  // namespace korimba::platform
