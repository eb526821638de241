#pragma once
// Replacing a file so that it is never seen half written: the new contents go
// to a temporary file in the same folder, which is flushed to the disk and
// then renamed over the old file. A write that fails at any step leaves the
// old file exactly as it was and removes the temporary file; so does a signal
// that ends the program mid-write (SIGINT, SIGTERM, SIGHUP, SIGXFSZ). The
// temporary file is locked while written; a write finds and removes the
// unlocked ones a crashed or killed write of the same target left behind.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ErrorText.h"

namespace korimba::platform {

/// The outcome of a file operation: error 0 on success, else the errno and its text.
struct WriteResult {
    int error = 0;       ///< errno of the step that failed; 0 on success
    std::string reason;  ///< the system's description of `error` (error_text); empty on success
    /// The file exists and the user may not write it (error EACCES): it was left as it was.
    bool read_only = false;
    /// The path is a link, or a file, that another user put in a folder open
    /// to all users (sticky, as /tmp): not followed, not replaced (error EPERM).
    bool planted = false;
    /// The system's own code for the failure where it has one (Windows), which `reason` then describes.
    SystemCode system_code = 0;
    /// True when the operation succeeded.
    bool ok() const { return error == 0; }
    /// A result for the errno `error`.
    static WriteResult failure(int error);
    /// A result of the errno kind `error` that came with the system's own `code`.
    static WriteResult failure(int error, SystemCode code);
    /// The refusal of a file that is read-only to the user.
    static WriteResult read_only_file();
    /// The refusal of another user's link or file in a shared folder.
    static WriteResult planted_by_other();
    /// The refusal of a FIFO that no program has open for reading (error ENXIO).
    static WriteResult no_reader();
};

/// The bytes of a file as they are made: hands each piece in order to `put`,
/// and makes no more once `put` answers false (the write failed).
using ByteSource = std::function<void(const std::function<bool(std::string_view)>& put)>;

/// The write(2) call of an atomic write; tests pass one that fails (a full disk).
using WriteCall = std::function<long(int fd, const char* data, std::size_t size)>;

/// Replaces the file at `path` with `contents` atomically. Links are
/// followed, so the file a link names is replaced and the link stays; but in
/// a folder that all users may write to and only owners may clean (sticky),
/// a link that belongs neither to the user nor to the folder's owner is not
/// followed, wherever it stands in the path (a link to a folder too), and a
/// file, FIFO or device of such a user there is not written (planted), as the
/// kernel refuses such links and files. A FIFO or a character device is
/// written to as it is; a FIFO that nobody reads is refused at once
/// (no_reader), never waited for. A stream the program already has
/// (/dev/stdout, /dev/stderr, /dev/fd/N) is written where it stands, as
/// standard output is. An existing file's permission bits (and, where
/// allowed, its owner) carry over to the new one; a new file gets 0666 less
/// the umask. An existing file that the user may not write is not replaced
/// (read_only): one without any write permission bit counts as read-only
/// even for root. Fails on a folder, a missing folder or one without write
/// access, and on any failed write, flush, close or rename; the old file is
/// then untouched. Safe to call from several threads at once.
WriteResult write_file_atomically(const std::string& path, std::string_view contents,
                                  const WriteCall& write_call = {});

/// write_file_atomically with the bytes of `source`, written as they are made,
/// so that a long file is never held whole.
WriteResult write_file_atomically(const std::string& path, const ByteSource& source,
                                  const WriteCall& write_call = {});

}  // namespace korimba::platform
