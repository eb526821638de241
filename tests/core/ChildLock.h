#pragma once
// A lock on a file held by another process: a child that takes the lock,
// reports that it holds it, and keeps it until released.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/posix/WriterMark.h"

namespace korimba::testing {

class ChildLock {
public:
    /// WriterMark: the mark of a live writer of this program on its temporary file.
    /// Probing: an in-use probe of this program caught with its flock taken.
    /// ProbeMark: that probe's mark alone.
    enum class Kind { FlockExclusive, FlockShared, FcntlWrite, FcntlRead, WriterMark, Probing, ProbeMark };

    ChildLock(const std::string& path, Kind kind) {
        int ready[2];
        int release_pipe[2];
        if (::pipe(ready) != 0 || ::pipe(release_pipe) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_pipe[1]);
            const bool read_only = kind != Kind::FlockExclusive && kind != Kind::FcntlWrite && kind != Kind::WriterMark;
            const int fd = ::open(path.c_str(), read_only ? O_RDONLY : O_RDWR);
            bool ok = fd >= 0;
            if (ok && (kind == Kind::Probing || kind == Kind::ProbeMark)) {
                ok = platform::writer_mark::mark_probing(fd) == 0 &&
                     (kind == Kind::ProbeMark || ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            } else if (ok && kind == Kind::WriterMark) {
                ok = platform::writer_mark::take(fd, true) == 0;
            } else if (ok && (kind == Kind::FlockExclusive || kind == Kind::FlockShared)) {
                ok = ::flock(fd, kind == Kind::FlockExclusive ? LOCK_EX : LOCK_SH) == 0;
            } else if (ok) {
                struct flock lock {};
                lock.l_type = kind == Kind::FcntlWrite ? F_WRLCK : F_RDLCK;
                lock.l_whence = SEEK_SET;
                lock.l_start = 0;
                lock.l_len = 1;  // a record lock on the first byte
                ok = ::fcntl(fd, F_SETLK, &lock) == 0;
            }
            const char answer = ok ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char c;
            (void)!::read(release_pipe[0], &c, 1);  // until released or the parent is gone
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_pipe[0]);
        release_fd_ = release_pipe[1];
        char answer = 'n';
        (void)!::read(ready[0], &answer, 1);
        ::close(ready[0]);
        if (answer != 'y') {
            release();
            throw std::runtime_error("the child could not take the lock on " + path);
        }
    }
    ~ChildLock() { release(); }
    ChildLock(const ChildLock&) = delete;
    ChildLock& operator=(const ChildLock&) = delete;

    /// Lets the child end, which drops its lock.
    void release() {
        if (pid_ <= 0) return;
        ::close(release_fd_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_fd_ = -1;
};

}  // namespace korimba::testing
