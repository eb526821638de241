#include "platform/PathKind.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

namespace korimba::platform {

PathStatus path_status(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return PathStatus{PathKind::None, errno};
    if (S_ISDIR(st.st_mode)) return PathStatus{PathKind::Folder, 0};
    if (S_ISREG(st.st_mode)) return PathStatus{PathKind::File, 0};
    return PathStatus{PathKind::Other, 0};
}

std::optional<int> own_stream_descriptor(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    std::string_view number = path;
    if (number.starts_with("/dev/fd/"))
        number.remove_prefix(8);
    else if (number.starts_with("/proc/self/fd/"))
        number.remove_prefix(14);
    else
        return std::nullopt;
    // The names the system itself gives: digits without a leading zero.
    if (number.empty() || number.size() > 9 || (number.size() > 1 && number.front() == '0')) return std::nullopt;
    int fd = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        fd = fd * 10 + (c - '0');
    }
    return fd;
}

bool names_stream(const std::string& path) {
    if (own_stream_descriptor(path)) return true;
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
