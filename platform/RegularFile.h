#pragma once
// Reading a small file that must be a regular file. Whatever else stands at
// the path (a FIFO, a device, a folder) is refused before any read, so that
// nothing there can block the program or feed it endless bytes.

#include <cstddef>
#include <string>

namespace korimba::platform {

/// The outcome of read_regular_file.
struct RegularFileRead {
    enum class Status {
        Read,        ///< `bytes` holds the file's contents (at most the limit)
        Missing,     ///< nothing at the path (error)
        NotRegular,  ///< something other than a regular file is there
        Failed,      ///< it could not be opened or read (error)
    };
    Status status = Status::Failed;  ///< what happened
    std::string bytes;               ///< the bytes read (Read)
    int error = 0;                   ///< the system's error number (Missing, Failed)
    /// The file, or a link at the path, belongs to another user: what it holds
    /// may be someone else's secret, never to be shown (POSIX only).
    bool others = false;
    /// True when the file was read.
    bool ok() const { return status == Status::Read; }
};

/// Reads at most `max_bytes` from the regular file at `path`; a link is
/// followed. The file is opened without waiting for anything (a FIFO without
/// a writer, a device) and checked on the open descriptor.
RegularFileRead read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace korimba::platform
