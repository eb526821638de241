#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TempTree.h"
#include "Unprivileged.h"
#include "platform/AtomicFile.h"

namespace korimba::platform {
namespace {

using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, CreatesANewFileWithTheUmaskApplied) {
    TempTree tree;
    const mode_t old_mask = ::umask(022);
    const auto result = write_file_atomically(tree.path("new.m3u"), "a\r\n");
    ::umask(old_mask);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(read_bytes(tree.path("new.m3u")), "a\r\n");
    EXPECT_EQ(testing::mode_of(tree.path("new.m3u")), 0644u);
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"new.m3u"});  // no temporary file left
}

TEST(AtomicFile, ReplacesTheOldFileAndKeepsItsPermissions) {
    TempTree tree;
    const auto path = tree.path("list.m3u");
    write_bytes(path, "old contents that are longer\r\n");
    ::chmod(path.c_str(), 0604);
    ASSERT_TRUE(write_file_atomically(path, "new\r\n").ok());
    EXPECT_EQ(read_bytes(path), "new\r\n");  // replaced, not appended to or overlaid
    EXPECT_EQ(testing::mode_of(path), 0604u);
}

TEST(AtomicFile, FollowsALinkAndKeepsIt) {
    TempTree tree;
    const auto target = tree.file("real/list.m3u");
    const auto link = tree.link(target, "link.m3u");
    ASSERT_TRUE(write_file_atomically(link, "x\r\n").ok());
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_bytes(target), "x\r\n");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempTree tree;
    const auto path = tree.path("list.m3u");
    write_bytes(path, "precious\r\n");
    // A disk that fills up after four bytes.
    std::size_t room = 4;
    const WriteCall full_disk = [&](int fd, const char* data, std::size_t size) -> long {
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t n = std::min(size, room);
        room -= n;
        return ::write(fd, data, n);
    };
    const auto result = write_file_atomically(path, "a much longer new text\r\n", full_disk);
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_EQ(result.reason, std::strerror(ENOSPC));
    EXPECT_EQ(read_bytes(path), "precious\r\n");
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"list.m3u"});
}

TEST(AtomicFile, RefusesWhatCannotBecomeTheFile) {
    TempTree tree;
    tree.folder("a folder.m3u");
    tree.file("plain");
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {tree.path("a folder.m3u"), EISDIR},
        {tree.path("missing/list.m3u"), ENOENT},
        {tree.path("plain/list.m3u"), ENOTDIR},
        {"/dev/null", EINVAL},  // a device is never replaced by a plain file
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        const auto result = write_file_atomically(c.path, "x");
        EXPECT_EQ(result.error, c.error) << c.path << ": " << result.reason;
    }
    EXPECT_EQ(names_in(tree.path("a folder.m3u")), std::vector<std::string>{});
}

TEST(AtomicFile, AReadOnlyFolderKeepsTheOldFile) {
    TempTree tree;
    ::chmod(tree.root().c_str(), 0755);
    const auto folder = tree.folder("ro");
    const auto path = folder + "/list.m3u";
    write_bytes(path, "old\r\n");
    ::chmod(path.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    const int code = testing::run_unprivileged([&] {
        const auto result = write_file_atomically(path, "new\r\n");
        if (result.error != EACCES) return 1;
        return read_bytes(path) == "old\r\n" ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"list.m3u"});
}

}  // namespace
}  // namespace korimba::platform
