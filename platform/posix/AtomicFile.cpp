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
#include <string_view>
#include <vector>

#include "platform/AtomicWriteSteps.h"
#include "platform/PathKind.h"
#include "platform/posix/WriterMark.h"
#include "platform/posix/InterruptCleanup.h"

namespace korimba::platform {
namespace {

// A descriptor that is closed when let go.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// In a folder that everyone may write to and only owners may clean (sticky,
// as /tmp), what another user put there is theirs: a link of theirs is not
// followed, a file, FIFO or device of theirs not written, unless the folder
// is theirs too. This is the kernel's protected_symlinks, protected_fifos and
// protected_regular rule; the writer resolves and renames itself, so the
// kernel never applies it here.
bool planted_by_other(const struct stat& folder, const struct stat& entry) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

// Where a write goes: a folder, held open, and a name in it.
struct Place {
    Descriptor folder;      // O_PATH
    struct stat folder_stat {};
    std::string name;
    bool link = false;      // the name is a link left for the system to follow (dangling, or of /proc)
    int error = 0;          // errno of the walk; EPERM with `planted`
    bool planted = false;
};

int open_start(const std::string& path) {
    return ::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Puts the names of `path` on `rest`, the next one last.
void push_names(std::vector<std::string>& rest, std::string_view path) {
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        if (end > begin) names.emplace_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    // A trailing slash makes the last name a folder that is gone into.
    if (!path.empty() && path.back() == '/') names.emplace_back(".");
    rest.insert(rest.end(), names.rbegin(), names.rend());
}

// Walks `path` name by name as the system would, so that the rule for
// another user's links applies to every link on the way, not only to the
// last; the folder reached is held, so nothing renamed meanwhile redirects
// the write. Links at the end are followed one by one, so that the file a
// link names is replaced and the link stays; a dangling link is replaced
// itself.
void find_place(const std::string& path, Place& place) {
    const auto fail = [&place](int error) { place.error = error; };
    place.folder.reset(open_start(path));
    if (place.folder.get() < 0) return fail(errno);
    std::vector<std::string> rest;
    push_names(rest, path);
    int hops = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.back());
        rest.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            place.folder.reset(::openat(place.folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (place.folder.get() < 0) return fail(errno);
            continue;
        }
        const bool last = rest.empty();
        struct stat entry {};
        if (::fstatat(place.folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last) return fail(errno);
            place.name = name;  // a new file
            break;
            return fail(errno);
        }
        if (S_ISLNK(entry.st_mode)) {
            if (::fstat(place.folder.get(), &place.folder_stat) != 0) return fail(errno);
            if (planted_by_other(place.folder_stat, entry)) {
                place.planted = true;
                return fail(EPERM);
            }
            // Past the system's own limit of links in a row.
            if (++hops > 40) return fail(ELOOP);
            std::string text(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(place.folder.get(), name.c_str(), text.data(), text.size());
            if (length < 0) return fail(errno);
            if (length == 0 || static_cast<std::size_t>(length) >= text.size()) return fail(ENAMETOOLONG);
            text.resize(static_cast<std::size_t>(length));
            if (last) {
                struct stat end {};
                struct stat there {};
                // Links of /proc name no path ("pipe:[…]"); the system follows them itself.
                if (::fstatat(place.folder.get(), name.c_str(), &end, 0) != 0 ||
                    ::fstatat(place.folder.get(), text.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
                    place.name = name;
                    place.link = true;
                    break;
                }
            }
            if (text.front() == '/') {
                place.folder.reset(open_start(text));
                if (place.folder.get() < 0) return fail(errno);
            }
            push_names(rest, text);
            if (rest.empty()) rest.emplace_back(".");  // the link named "/"
            continue;
        }
        if (last) {
            place.name = name;
            break;
        }
        if (!S_ISDIR(entry.st_mode)) return fail(ENOTDIR);
        place.folder.reset(::openat(place.folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (place.folder.get() < 0) return fail(errno);
    }
    // A walk that ends in a folder ("/", "..", "list/") names no file.
    if (place.name.empty()) return fail(EISDIR);
    if (::fstat(place.folder.get(), &place.folder_stat) != 0) return fail(errno);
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
bool may_replace(const Place& place, const struct stat& old) {
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// The folder the temporary file goes in, opened again from the one the walk
// reached; one that may be entered but not listed is still written in,
// without looking for abandoned files.
int open_folder(const Place& place) {
    const int fd = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::fcntl(place.folder.get(), F_DUPFD_CLOEXEC, 0);
}

// Without a mark of its writer nobody holds a temporary file: it is left
// over. The cleaner's shared mark keeps a writer from taking the file while
// it is removed.
bool lock_free(int fd) { return writer_mark::take(fd, false) == 0; }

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

// A temporary file being written: marked from its creation until it is
// renamed into place, and removed if a signal ends the process.
struct Temporary {
    int folder_fd = -1;
    std::string name;
    int fd = -1;       // written and closed
    int lock_fd = -1;  // the same open file, so the mark outlasts close(fd) until the rename
    int watch = -1;
};

// Lets the temporary file go: removed unless `keep` (it has become the target).
void release(Temporary& temp, bool keep) {
    if (!keep) ::unlinkat(temp.folder_fd, temp.name.c_str(), 0);
    unwatch_temporary(temp.watch);
    if (temp.fd >= 0) ::close(temp.fd);
    if (temp.lock_fd >= 0) ::close(temp.lock_fd);
}

// A cleaner may have opened the new file before it was marked. Then either
// it holds its mark, or it has already removed the file (no link left).
bool lock_new_temporary(int fd) {
    // Any other error: the file system has no such locks, and no cleaner can take one either.
    if (writer_mark::held_by_other(writer_mark::take(fd, true))) return false;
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

// A stream the program already has (/dev/stdout): written where it stands,
// as the program's own output is, never opened anew, which would start a
// file that it appends to over again.
WriteResult write_to_descriptor(int fd, const ByteSource& source, const WriteCall& write_call) {
    if (::fcntl(fd, F_GETFL) < 0) return WriteResult::failure(errno);
    const int error = atomic_write::write_pieces(fd, source, write_call ? write_call : default_write);
    return error != 0 ? WriteResult::failure(error) : WriteResult{};
}

// A pipe or a character device is written to, not replaced: there is no old
// file to keep and nothing to rename. It is opened without waiting, for a
// FIFO that nobody reads would hold the program up for as long.
WriteResult write_straight(const Place& place, const ByteSource& source, const WriteCall& write_call) {
    const int follow = place.link ? 0 : O_NOFOLLOW;
    const int fd = ::openat(place.folder.get(), place.name.c_str(),
                            O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | follow);
    if (fd < 0) return errno == ENXIO ? WriteResult::no_reader() : WriteResult::failure(errno);
    // Once open, a slow reader is waited for as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int error = atomic_write::write_pieces(fd, source, write_call ? write_call : default_write);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) return WriteResult::failure(errno);
    return error != 0 ? WriteResult::failure(error) : WriteResult{};
}

}  // namespace

WriteResult write_file_atomically(const std::string& path, std::string_view contents, const WriteCall& write_call) {
    return write_file_atomically(
        path, [contents](const std::function<bool(std::string_view)>& put) { put(contents); }, write_call);
}

WriteResult write_file_atomically(const std::string& path, const ByteSource& source, const WriteCall& write_call) {
    if (path.empty()) return WriteResult::failure(ENOENT);
    // The system would stop at the NUL and write to a shorter name than the one reported.
    if (path.find('\0') != std::string::npos) return WriteResult::failure(EINVAL);
    if (const auto fd = own_stream_descriptor(path)) return write_to_descriptor(*fd, source, write_call);
    Place place;
    find_place(path, place);
    if (place.planted) return WriteResult::planted_by_other();
    if (place.error != 0) return WriteResult::failure(place.error);

    struct stat entry {};
    struct stat old {};
    const bool had_old = ::fstatat(place.folder.get(), place.name.c_str(), &old, 0) == 0;
    if (had_old && S_ISDIR(old.st_mode)) return WriteResult::failure(EISDIR);
    // Whatever kind it is (a FIFO too), another user's planted entry is theirs.
    if (had_old && ::fstatat(place.folder.get(), place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        planted_by_other(place.folder_stat, entry))
        return WriteResult::planted_by_other();
    // A pipe or a terminal takes the bytes as they come.
    if (had_old && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode))) return write_straight(place, source, write_call);
    // Any other device, or a socket, is never replaced by a plain file.
    if (had_old && !S_ISREG(old.st_mode)) return WriteResult::failure(EINVAL);
    if (had_old && !may_replace(place, old)) return WriteResult::read_only_file();

    const Descriptor folder(open_folder(place));
    if (folder.get() < 0) return WriteResult::failure(errno);
    const std::string& target_name = place.name;
    const std::string prefix = atomic_write::temporary_prefix<char>(target_name);
    remove_abandoned_temporaries(folder.get(), prefix);

    install_interrupt_cleanup();
    Temporary temp;
    temp.folder_fd = folder.get();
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
    // Network file systems may report a failed write only at close. The mark
    // stays with the duplicate until the rename.
    const int closed = ::close(temp.fd);
    temp.fd = -1;
    if (closed != 0) return fail(errno);
    if (::renameat(folder.get(), temp.name.c_str(), folder.get(), target_name.c_str()) != 0) return fail(errno);
    release(temp, true);
    // Makes the rename itself durable; the file is already in place, so a
    // failure here is no failure of the write.
    (void)::fsync(folder.get());
    return {};
}

}  // namespace korimba::platform
