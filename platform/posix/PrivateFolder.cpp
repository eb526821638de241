#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korimba::platform {
namespace {

constexpr mode_t kPrivateMode = 0700;

PrivateFolderCheck failed(PrivateFolderProblem problem, int error) {
    PrivateFolderCheck check;
    check.problem = problem;
    check.error = error;
    check.reason = std::strerror(error);
    return check;
}

// What the name is, after an open that refused it; only to say why.
PrivateFolderCheck classify_unopened(const std::string& path, int open_error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        PrivateFolderCheck check;
        if (S_ISLNK(st.st_mode)) check.problem = PrivateFolderProblem::IsLink;
        else if (!S_ISDIR(st.st_mode)) check.problem = PrivateFolderProblem::NotAFolder;
        else if (st.st_uid != ::geteuid()) check.problem = PrivateFolderProblem::OtherOwner;
        if (check.problem == PrivateFolderProblem::OtherOwner) check.owner = std::to_string(st.st_uid);
        if (check.problem != PrivateFolderProblem::None) return check;
    }
    return failed(PrivateFolderProblem::CannotOpen, open_error);
}

}  // namespace

PrivateFolderCheck make_private_folder(const std::string& path) {
    // Where everyone may write and nothing is sticky, anyone may rename the
    // folder away and put their own in its place, whatever its rights.
    const auto slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat above {};
    if (::stat(parent.c_str(), &above) == 0 && (above.st_mode & S_IWOTH) != 0 && (above.st_mode & S_ISVTX) == 0) {
        PrivateFolderCheck check;
        check.problem = PrivateFolderProblem::OpenParent;
        check.mode = above.st_mode & 07777;
        return check;
    }
    const bool made = ::mkdir(path.c_str(), kPrivateMode) == 0;
    if (!made && errno != EEXIST) return failed(PrivateFolderProblem::CannotMake, errno);

    // The decision rests on the opened folder, not on a second look at the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return classify_unopened(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(PrivateFolderProblem::CannotOpen, error);
    }

    PrivateFolderCheck check;
    if (st.st_uid != ::geteuid()) {
        check.problem = PrivateFolderProblem::OtherOwner;
        check.owner = std::to_string(st.st_uid);
    } else {
        // A folder made just now may have lost rights to the umask only.
        if (made && (st.st_mode & 0777) != kPrivateMode && ::fchmod(fd, kPrivateMode) == 0)
            st.st_mode = (st.st_mode & ~mode_t{07777}) | kPrivateMode;
        // The set-group-id and sticky bits give nobody a way in; a folder
        // inherits the first from its parent.
        check.mode = st.st_mode & 07777;
        if ((check.mode & 077) != 0) check.problem = PrivateFolderProblem::OpenToOthers;
        else if ((check.mode & 0777) != kPrivateMode) check.problem = PrivateFolderProblem::WrongMode;
    }
    ::close(fd);
    return check;
}

std::string current_user_id() { return std::to_string(::geteuid()); }

}  // namespace korimba::platform
