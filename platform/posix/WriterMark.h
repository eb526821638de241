#pragma once
// The lock by which writers of this program and their cleaners of leftover
// temporary files keep out of each other's way: an open-file-description
// lock on one byte far past any file's end. A temporary file keeps it after
// it has been renamed into place, until its writer lets go; the in-use probe
// asks only about the bytes below it, so a write of this program never makes
// another one take the file for one that someone else holds.

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

namespace korimba::platform::writer_mark {

/// The marked byte; every lock that a holder takes on real contents lies below it.
inline constexpr off_t kAt = off_t(1) << 62;

/// The byte that the in-use probe holds a process-owned read lock on while
/// it takes the file's flock for a moment: the system's list of locks then
/// shows that flock beside the mark of the same process, so that another
/// probe does not take it for a holder's.
inline constexpr off_t kProbeAt = kAt + 1;

/// Tries to take the mark on `fd` without waiting: exclusive for the writer
/// (`fd` open for writing), shared for a cleaner. 0, or the errno (EAGAIN or
/// EACCES when someone holds it; EINVAL, ENOLCK and the like where the file
/// system has no such locks).
inline int take(int fd, bool exclusive) {
    struct flock mark {};
    mark.l_type = exclusive ? F_WRLCK : F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kAt;
    mark.l_len = 1;
    mark.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &mark) == 0 ? 0 : errno;
}

/// Marks this process as probing the file of `fd` (open for reading): a
/// process-owned read lock on kProbeAt, which goes when the process closes
/// a descriptor of the file. 0, or the errno.
inline int mark_probing(int fd) {
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kProbeAt;
    mark.l_len = 1;
    return ::fcntl(fd, F_SETLK, &mark) == 0 ? 0 : errno;
}

/// Whether `error` from take() means that another writer or cleaner holds the mark.
inline bool held_by_other(int error) { return error == EAGAIN || error == EACCES; }

}  // namespace korimba::platform::writer_mark
