#pragma once
// Runs a check in a child process without the power to override file
// permissions: as root (which may write into any folder) the child first
// becomes the user "nobody", so that a read-only folder is read-only to it.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace korimba::testing {

/// The exit code of `check` run in a child without root's powers; -1 when the
/// child could not be started or could not drop them.
inline int run_unprivileged(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::geteuid() == 0) {
            const gid_t nobody_group = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody_group, nobody_group, nobody_group) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(255);
        }
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

}  // namespace korimba::testing
