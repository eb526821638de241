#pragma once
// Runs a check that might block for good (an open or a read that waits) in a
// child process, so that the suite itself never hangs: the child is killed
// when it has not finished in time, and the check counts as failed.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace korimba::testing {

/// What `check` returned in the child (empty when all was well, else what
/// went wrong); nothing when the child did not finish within `limit`.
inline std::optional<std::string> run_in_child_within(std::chrono::seconds limit,
                                                      const std::function<std::string()>& check) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        ::close(ends[0]);
        const std::string said = check();
        std::size_t written = 0;
        while (written < said.size()) {
            const ssize_t n = ::write(ends[1], said.data() + written, said.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    bool finished = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{ends[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0) continue;
        if (ready == 0) break;
        char buffer[512];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) {
            finished = true;  // the child closed its end: it has returned
            break;
        }
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    if (!finished) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!finished) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally";
    return said;
}

}  // namespace korimba::testing
