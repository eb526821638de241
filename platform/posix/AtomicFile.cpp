#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace korimba::platform {
namespace {

// A link is followed so that the file it names is replaced and the link stays;
// a dangling link is replaced itself.
std::string resolve_target(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string target = real;
    std::free(real);
    return target;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string random_suffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(6, 'x');
    for (auto& c : s) c = kChars[engine() % (sizeof kChars - 1)];
    return s;
}

// Creates the temporary file beside `target`. O_EXCL with mode 0666 lets the
// kernel apply the umask and the folder's default ACL, as for any new file.
int create_temporary(const std::string& target, std::string& temp_path) {
    std::string base = name_of(target);
    if (base.size() > 200) base.resize(200);  // stays within NAME_MAX with the decoration
    const std::string folder = folder_of(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = (folder == "/" ? "" : folder) + "/." + base + ".korimba-" + random_suffix();
        const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

long default_write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

}  // namespace

WriteResult WriteResult::failure(int error) { return WriteResult{error, std::strerror(error)}; }

WriteResult write_file_atomically(const std::string& path, std::string_view contents, const WriteCall& write_call) {
    if (path.empty()) return WriteResult::failure(ENOENT);
    const std::string target = resolve_target(path);

    struct stat old {};
    const bool had_old = ::stat(target.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) return WriteResult::failure(EISDIR);
    // A device or a pipe is never replaced by a plain file.
    if (had_old && !S_ISREG(old.st_mode)) return WriteResult::failure(EINVAL);

    std::string temp_path;
    const int fd = create_temporary(target, temp_path);
    if (fd < 0) return WriteResult::failure(errno);

    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp_path.c_str());
        return WriteResult::failure(error);
    };

    if (had_old) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
        // Only root may give a file away; for anyone else the new file stays theirs.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd, old.st_uid, old.st_gid);
    }

    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const long written = write_call ? write_call(fd, data, left) : default_write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (written == 0) return fail(EIO);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) return fail(errno);
    // Network file systems may report a failed write only at close.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp_path.c_str());
        return WriteResult::failure(error);
    }
    if (::rename(temp_path.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_path.c_str());
        return WriteResult::failure(error);
    }
    // Makes the rename itself durable; the file is already in place, so a
    // failure here is no failure of the write.
    const int folder_fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        (void)::fsync(folder_fd);
        ::close(folder_fd);
    }
    return {};
}

}  // namespace korimba::platform
