#include "platform/PathKind.h"

#include <sys/stat.h>

#include <cerrno>

namespace korimba::platform {

PathStatus path_status(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return PathStatus{PathKind::None, errno};
    if (S_ISDIR(st.st_mode)) return PathStatus{PathKind::Folder, 0};
    if (S_ISREG(st.st_mode)) return PathStatus{PathKind::File, 0};
    return PathStatus{PathKind::Other, 0};
}

bool names_stream(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

int create_user_only_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return errno;
    // The umask may have taken bits that were never asked for, not added any;
    // chmod makes it exactly 0700 whatever the umask.
    return ::chmod(path.c_str(), 0700) == 0 ? 0 : errno;
}

}  // namespace korimba::platform
