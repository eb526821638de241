#pragma once
// Whether another program holds a file so that it cannot be replaced: on
// POSIX a lock that another process holds on it; on Windows any handle that
// another program holds open on it to read, write or delete it, whatever it
// shares (the file cannot be replaced then).

#include <string>

namespace korimba::platform {

/// What the probe found out about the locks on a file.
enum class LockProbe {
    Free,     ///< nobody else holds a lock on it
    Held,     ///< another process holds an flock or fcntl (POSIX or OFD) lock on it; on Windows it holds the file open
    Unknown,  ///< the file could not be probed (missing, no access, not a regular file): not in use
};

/// Probes the regular file at `path` for locks held by others, without
/// blocking and without taking or releasing anybody's lock.
///
/// On POSIX:
/// fcntl locks are asked for with F_OFD_GETLK (F_GETLK on kernels without
/// it), which only reports; the one byte far past the end that this
/// program's own writers mark (a renamed temporary file keeps its writer's
/// mark for a moment) is left out of the question. An flock is tested by
/// taking an exclusive one with LOCK_NB for a moment, which never takes over
/// or breaks another holder's lock; while it does, the probe marks itself
/// with a read lock on another byte past the end. Only when that attempt
/// fails is the system's list of locks (/proc/locks) read, and an flock
/// beside such a mark is another probe's, not a holder's: probes of several
/// writers at once never take each other for holders. Where that list cannot
/// be read, a failed attempt counts as a holder.
///
/// The file is opened read-only (with O_NOATIME where allowed, O_NONBLOCK so
/// that a lease holder is not waited for): opening for writing would wake
/// watchers that react to a closed-after-write file. Closing our descriptor
/// would drop fcntl locks that this very process holds on the file; the
/// program holds none on the files it writes.
LockProbe probe_file_lock(const std::string& path);

}  // namespace korimba::platform
