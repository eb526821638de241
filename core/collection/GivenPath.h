#pragma once
// The paths that the user hands over: on a command line, from a later start
// or in a drop. Each is searched and listed under one spelling, so that the
// same folder named twice, or with "./", "..", or a trailing "/", is the same
// folder.

#include <string>
#include <string_view>

#include "core/text/PathParts.h"
#include "platform/ErrorText.h"

namespace korimba {

/// `path` joined to `cwd` when it is relative (and `cwd` is not empty), then
/// normalised without touching the disk, as a shell's logical "cd" does: "."
/// components and repeated separators go, ".." removes the component before
/// it (nothing above the root), and a trailing separator goes except on a
/// root. Blanks and dots at the end of a name are part of it and stay. In the
/// Windows style "/" and "\" both separate and "\" is written; a path with a
/// drive but no root ("C:x") or a root but no drive ("\x") is completed from
/// `cwd`, and the roots are "C:\" and "\\server\share\".
std::string normalised_path(std::string_view path, std::string_view cwd = {},
                            PathStyle style = kNativePathStyle);

/// A given path as the session searches it.
struct GivenPath {
    std::string path;  ///< the normalised path found on disk; empty when none was
    int error = 0;     ///< errno of the lookup when `path` is empty (ENOENT: it does not exist)
    platform::SystemCode system_code = 0;  ///< the system's own code for `error` where it has one
};

/// The normalised path, used as it is when it exists; otherwise looked up
/// component by component with ASCII case ignored (an exact name wins).
GivenPath resolve_given_path(std::string_view given, std::string_view cwd = {});

}  // namespace korimba
