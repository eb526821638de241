/*
 * Looks up and deletes the output target, reporting failure through error codes.
 */
#include "core/output/KillFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace korimba {

bool file_exists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

platform::WriteResult kill_file(const std::string& t) {
    if (!file_exists(t)) return {};
    std::error_code ec;
    // A file that vanished after the lookup sets no error, so its absence counts as success.
    std::filesystem::remove(t, ec);
    if (ec) return platform::WriteResult::failure(ec.value() != 0 ? ec.value() : EIO);
    return {};
}

}  // namespace korimba
