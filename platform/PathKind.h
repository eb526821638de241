#pragma once
// What a path names, links followed: the first look at a path handed over;
// and the making of a folder that is the user's alone.

#include <optional>
#include <string>

#include "platform/ErrorText.h"

namespace korimba::platform {

/// The kinds of thing a path can name.
enum class PathKind {
    None,    ///< nothing could be found there: see `error`
    Folder,  ///< a folder
    File,    ///< a regular file
    Other,   ///< a FIFO, socket or device: never opened
};

/// What `path` names, and why nothing was found.
struct PathStatus {
    PathKind kind = PathKind::None;
    int error = 0;  ///< errno of the failed look-up (ENOENT, ENOTDIR, EACCES, ...); 0 when found
    SystemCode system_code = 0;  ///< the system's own code for `error` where it has one (Windows)
};

/// Looks `path` up, following links (stat).
PathStatus path_status(const std::string& path);

/// Whether `path` names a FIFO or a character device (a terminal), links
/// followed, or a stream the program already has (own_stream_descriptor):
/// an output written to as it is, never replaced and never renamed. Never on
/// Windows.
bool names_stream(const std::string& path);

/// The descriptor that `path` names when it is one of the names of the
/// program's own open streams: "/dev/stdout" 1, "/dev/stderr" 2, "/dev/fd/N"
/// and "/proc/self/fd/N" N. Never on Windows.
std::optional<int> own_stream_descriptor(const std::string& path);

/// Creates the folder `path` (its parent must exist) for this user alone:
/// mode 0700 on POSIX; on Windows it takes the rights of its parent, which
/// in the user's profile are the user's own. 0, or the errno of the failure
/// (EEXIST when something is there already).
int create_user_only_folder(const std::string& path);

}  // namespace korimba::platform
