#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"

namespace korimba::platform {

WriteResult WriteResult::failure(int error) { return WriteResult{error, std::strerror(error), false}; }

WriteResult WriteResult::read_only_file() { return WriteResult{EACCES, std::strerror(EACCES), true}; }

WriteResult WriteResult::planted_by_other() {
    return WriteResult{EPERM, "another user's link or file in a folder open to all users", false, true};
}

}  // namespace korimba::platform
