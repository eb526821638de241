/*
 * Builds the results of failed writes, pairing an errno value with a text to show.
 */
#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/ErrorText.h"

namespace korimba::platform {

WriteResult WriteResult::failure(int error) { return WriteResult{error, error_text(error), false}; }

WriteResult WriteResult::failure(int error, SystemCode code) {
    WriteResult result{error, error_text(error, code), false};
    result.system_code = code;
    return result;
}

// The true flag sets this apart from failure(EACCES), which has the same code and text.
WriteResult WriteResult::read_only_file() { return WriteResult{EACCES, error_text(EACCES), true}; }

WriteResult WriteResult::planted_by_other() {
    return WriteResult{EPERM, "another user's link or file in a folder open to all users", false, true};
}

// write_straight returns this when its non-blocking open fails with ENXIO.
WriteResult WriteResult::no_reader() { return WriteResult{ENXIO, "it is a FIFO that no program reads from", false}; }

}  // namespace korimba::platform
