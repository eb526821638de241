#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korimba::platform {

RegularFileRead read_regular_file(const std::string& path, std::size_t max_bytes) {
    RegularFileRead out;
    // O_NONBLOCK: opening a FIFO without a writer, or some devices, would
    // otherwise wait for good. The type is checked on the descriptor, so
    // nothing can be swapped in between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        out.status = out.error == ENOENT ? RegularFileRead::Status::Missing : RegularFileRead::Status::Failed;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.error = errno;
        ::close(fd);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = RegularFileRead::Status::NotRegular;
        return out;
    }
    struct stat named {};
    out.others = st.st_uid != ::geteuid() ||
                 (::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode) && named.st_uid != ::geteuid());
    char buffer[4096];
    while (out.bytes.size() < max_bytes) {
        const std::size_t wanted = std::min(sizeof buffer, max_bytes - out.bytes.size());
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = errno;
            ::close(fd);
            out.bytes.clear();
            return out;
        }
        if (n == 0) break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.status = RegularFileRead::Status::Read;
    return out;
}

}  // namespace korimba::platform
