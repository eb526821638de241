#pragma once
// The file lookup and deletion of the output target.

#include <string>

#include "platform/AtomicFile.h"

namespace korimba {

/// True when `path`, taken literally (no wildcards), names an existing
/// ordinary file (links followed); a folder is not found.
bool file_exists(const std::string& path);

/// Deletes the one file that `t` names, when `file_exists(t)`; otherwise does
/// nothing. Gives the deletion's failure, if any.
platform::WriteResult kill_file(const std::string& t);

}  // namespace korimba
