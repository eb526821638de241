#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildLock.h"
#include "FileBytes.h"
#include "TempTree.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"

namespace korimba::platform {
namespace {

using testing::ChildLock;
using testing::TempTree;

TEST(FileLock, AFileNobodyLocksIsFree) {
    TempTree tree;
    EXPECT_EQ(probe_file_lock(tree.file("list.m3u")), LockProbe::Free);
}

TEST(FileLock, WhatCannotBeProbedIsUnknown) {
    TempTree tree;
    tree.folder("folder.m3u");
    EXPECT_EQ(probe_file_lock(tree.path("missing.m3u")), LockProbe::Unknown);
    EXPECT_EQ(probe_file_lock(tree.path("folder.m3u")), LockProbe::Unknown);
}

TEST(FileLock, EveryKindOfLockOfAnotherProcessIsFound) {
    // Classic fcntl locks never conflict within one process, so a child has to hold them for the
    // probe to see them.
    const ChildLock::Kind kinds[] = {ChildLock::Kind::FlockExclusive, ChildLock::Kind::FlockShared,
                                     ChildLock::Kind::FcntlWrite, ChildLock::Kind::FcntlRead};
    for (const auto kind : kinds) {
        TempTree tree;
        const auto path = tree.file("list.m3u");
        ChildLock lock(path, kind);
        EXPECT_EQ(probe_file_lock(path), LockProbe::Held) << static_cast<int>(kind);
        lock.release();
        EXPECT_EQ(probe_file_lock(path), LockProbe::Free) << static_cast<int>(kind);
    }
}

TEST(FileLock, AnOpenFileDescriptionLockOfThisProcessIsFound) {
    TempTree tree;
    const auto path = tree.file("list.m3u");
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Zeroing matters: F_OFD_SETLK requires l_pid to be 0, and l_start and l_len of 0 cover the
    // whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(probe_file_lock(path), LockProbe::Held);
    ::close(fd);
    // Closing the only descriptor of that open file description dropped its lock.
    EXPECT_EQ(probe_file_lock(path), LockProbe::Free);
}

TEST(FileLock, ProbingLeavesTheHoldersLocksInPlace) {
    TempTree tree;
    const auto path = tree.file("list.m3u");
    // An flock held on another open file description of this process: the
    // probe's own flock attempt must neither take it over nor drop it.
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe_file_lock(path), LockProbe::Held);
    const int other = ::open(path.c_str(), O_RDONLY);
    // LOCK_NB makes the conflict return at once; a blocking call would wait on this same thread's
    // lock forever.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);  // still held by `holder`
    ::close(other);
    ::close(holder);

    // The flock is gone by now, so Held can only come from the child's lock.
    ChildLock child(path, ChildLock::Kind::FcntlWrite);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe_file_lock(path), LockProbe::Held);
}

// The marks of this program are no hold: a temporary file renamed into place
// keeps its writer's mark for a moment, and another Korimba's probe takes the
// flock for a moment beside its own mark. Neither excuses another process's
// lock (beside the probe's mark alone: its flock would keep the holder out).
TEST(FileLock, TheMarksOfThisProgramAreNoHoldAndExcuseNoOneElse) {
    const struct {
        const char* what;
        ChildLock::Kind alone;
        ChildLock::Kind beside_a_holder;
    } cases[] = {
        {"a writer's mark", ChildLock::Kind::WriterMark, ChildLock::Kind::WriterMark},
        {"a probe with its flock taken", ChildLock::Kind::Probing, ChildLock::Kind::ProbeMark},
    };
    for (const auto& c : cases) {
        TempTree tree;
        const auto path = tree.file("list.m3u");
        {
            ChildLock mark(path, c.alone);
            EXPECT_EQ(probe_file_lock(path), LockProbe::Free) << c.what;
        }
        ChildLock mark(path, c.beside_a_holder);
        ChildLock holder(path, ChildLock::Kind::FlockShared);
        EXPECT_EQ(probe_file_lock(path), LockProbe::Held) << c.what;
    }
}

// Eight writers of one file at once, each probing before it writes, as every
// output step does: none takes another for a holder, every write lands, and
// the file is always one writer's whole list.
TEST(FileLock, WritersOfOneFileAtOnceNeverFindItInUse) {
    TempTree tree;
    const auto path = tree.file("same.m3u");
    constexpr int kWriters = 8;
    constexpr int kRounds = 50;
    const auto list_of = [](int writer) {
        std::string list;
        for (int line = 0; line < 200; ++line) list += "/music/" + std::to_string(writer) + "/" + std::to_string(line) + ".mp3\r\n";
        return list;
    };
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char c;
            (void)!::read(start[0], &c, 1);  // all start together once the pipe closes
            const std::string list = list_of(writer);
            for (int round = 0; round < kRounds; ++round) {
                if (probe_file_lock(path) == LockProbe::Held) ::_exit(2);
                if (!write_file_atomically(path, list).ok()) ::_exit(3);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: found in use, 3: a write failed";
    }
    const std::string last = testing::read_bytes(path);
    bool whole = false;
    for (int writer = 0; writer < kWriters; ++writer) whole = whole || last == list_of(writer);
    EXPECT_TRUE(whole) << last.size() << " bytes";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), std::filesystem::directory_iterator{}), 1)
        << "a temporary file was left";
}

}  // namespace
}  // namespace korimba::platform
