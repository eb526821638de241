/*
 * Puts advisory locks on files in a temporary tree, from a child process or through another
 * descriptor of this one, and checks what probe_file_lock answers. A standing lock must read as
 * Held, its release as Free, and a missing path or a folder as Unknown. Repeated probes show that
 * asking does not disturb the holder.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildLock.h"
#include "TempTree.h"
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

}  // namespace
}  // namespace korimba::platform
