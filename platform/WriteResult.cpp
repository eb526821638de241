#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/ErrorText.h"

namespace korimba::platform {

WriteResult WriteResult::failure(int error) { return WriteResult{error, error_text(error), false}; }

WriteResult WriteResult::read_only_file() { return WriteResult{EACCES, error_text(EACCES), true}; }

}  // namespace korimba::platform
