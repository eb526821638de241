/*
 * Exercises atomic file replacement end to end on a real folder tree, plus the small steps beneath
 * it with fake write calls. Most cases follow one pattern: build a tree, write through
 * write_file_atomically(), then check the result, the target's bytes, and the folder listing,
 * where a forgotten temporary file would show. Crashes, competing writers and signals need real
 * processes, so those cases fork and steer the child over pipes. Cases about other users' files
 * run part of their work unprivileged and are skipped unless the suite runs as root. Failures
 * inside a child come back as exit codes, since its assertions would not reach the parent.
 */
#include <dirent.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "ChildLock.h"
#include "Unprivileged.h"
#endif
#include "FileBytes.h"
#include "TempTree.h"
#include "platform/AtomicFile.h"
#include "platform/AtomicWriteSteps.h"
#include "platform/ErrorText.h"
#include "platform/NativePath.h"

namespace korimba::platform {
namespace {

#ifndef _WIN32
using testing::ChildLock;
#endif
using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;

// Sorted, because readdir() gives names in no fixed order and the tests compare whole lists.
// Hidden names are included, which matters since temporary names begin with a dot. A folder that
// cannot be opened gives the same empty list as an empty one.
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

#ifndef _WIN32
// The names in `folder` that are not `keep`: what a write left behind.
std::vector<std::string> left_beside(const std::string& folder, const std::vector<std::string>& keep) {
    // Keeps the sorted order of names_in(), so the result can be compared directly with a sorted
    // list. A name in `keep` that is absent from the folder is not reported.
    std::vector<std::string> left;
    for (const auto& name : names_in(folder))
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) left.push_back(name);
    return left;
}

// Tells a file that was left alone from one replaced by another with equal bytes, since renaming a
// new file over the path changes the inode. stat() follows links, so a link gives its target's
// inode.
ino_t inode_of(const std::string& path) {
    // Zeroed first, so a failed stat() gives 0 rather than an indeterminate value.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// A write in a child process that stops mid-write: the child says so on a
// pipe and then ends as `end` says, or waits for release() and finishes.
class ChildWrite {
public:
    // Exit and Kill both end the child inside the write call, so none of the writer's own cleanup
    // after that call runs. Finish holds the child there until release(), which makes it a live
    // competitor.
    enum class End { Exit, Kill, Finish };

    // Returns once the child has reported from inside its first write call, so the temporary file
    // already exists and the target is not yet replaced. With Exit or Kill the child has also
    // ended and been waited for; with Finish it is still blocked.
    ChildWrite(const std::string& path, const std::string& contents, End end) {
        int ready[2];
        int go_on[2];
        if (::pipe(ready) != 0 || ::pipe(go_on) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        // The child must drop its own copy of go_on[1]. It is released by end of file on that
        // pipe, which comes when no process holds the write end any more.
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go_on[1]);
            bool first = true;
            const auto result = write_file_atomically(path, contents, [&](int fd, const char* data, std::size_t size) -> long {
                // At most 100 bytes go out per call, so contents of 100000 bytes are plainly
                // incomplete when the child stops. Contents under 100 bytes, such as the 23 of the
                // live writer's case, are fully written by then but not yet moved into place.
                const long written = ::write(fd, data, std::min<std::size_t>(size, 100));
                // Only the first call reports and stops; later calls just write, so that a
                // released child can run to its end.
                if (!first) return written;
                first = false;
                (void)!::write(ready[1], "m", 1);
                if (end == End::Exit) ::_exit(0);
                if (end == End::Kill) ::raise(SIGKILL);
                // No byte is ever sent: the read returns 0 when the parent closes its end, and the
                // interrupted write then carries on with its true count.
                char c;
                (void)!::read(go_on[0], &c, 1);
                return written;
            });
            ::_exit(result.ok() ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go_on[0]);
        go_on_fd_ = go_on[1];
        // Blocks until the child's byte arrives. The parent has closed its copy of the write end,
        // so a child that dies early gives end of file here instead of a hang.
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        // Waiting here means the process is gone, with all it held open, before the test looks at
        // the folder or writes again.
        if (end != End::Finish) release();
    }
    // An ASSERT that leaves the test early still unblocks the child and reaps it.
    ~ChildWrite() { release(); }
    // A copy would close the same descriptor and wait for the same process a second time.
    ChildWrite(const ChildWrite&) = delete;
    ChildWrite& operator=(const ChildWrite&) = delete;

    /// Lets the child go on and waits for it; its wait status.
    int release() {
        // Runs once; later calls, including the destructor's, return the stored status. Closing
        // the pipe must come before waitpid(), because a child in Finish mode waits for exactly
        // that and the two would otherwise wait for each other.
        if (pid_ > 0) {
            ::close(go_on_fd_);
            ::waitpid(pid_, &status_, 0);
            // Marks the child as reaped. Without it the next call would close a descriptor number
            // that may by then belong to something else.
            pid_ = -1;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int go_on_fd_ = -1;
    int status_ = -1;
};

TEST(AtomicFile, CreatesANewFileWithTheUmaskApplied) {
    TempTree tree;
    // The mask belongs to the whole process, so it is put back before the first ASSERT can leave
    // the test. With 022 an ordinary new file gets 0666 & ~022 = 0644, whereas the private 0600
    // common for temporary files would show as a difference.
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
    // Longer than the new text, so writing into the old file without cutting it would leave a
    // visible tail. The mode 0604 set next is one that common umasks do not produce, so finding it
    // afterwards means it was carried over.
    write_bytes(path, "old contents that are longer\r\n");
    ::chmod(path.c_str(), 0604);
    ASSERT_TRUE(write_file_atomically(path, "new\r\n").ok());
    EXPECT_EQ(read_bytes(path), "new\r\n");  // replaced, not appended to or overlaid
    EXPECT_EQ(testing::mode_of(path), 0604u);
}

#endif

TEST(AtomicFile, FollowsALinkAndKeepsIt) {
    if (!TempTree::can_link()) GTEST_SKIP() << "this system lets the test make no links";
    TempTree tree;
    // The target lies in another folder than the link. The write has to resolve the link first, or
    // the new file would take the link's place and the target would keep its old bytes.
    const auto target = tree.file("real/list.m3u");
    const auto link = tree.link(target, "link.m3u");
    ASSERT_TRUE(write_file_atomically(link, "x\r\n").ok());
#ifdef _WIN32
    // The attributes are those of the link itself, not of its target, so the reparse bit is lost
    // if a plain file took its place.
    const DWORD attributes = ::GetFileAttributesW(testing::temp_tree_detail::long_form(link).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
#else
    // lstat() looks at the link; stat() would follow it and report a regular file in either case.
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
    EXPECT_EQ(read_bytes(target), "x\r\n");
}

#ifndef _WIN32

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempTree tree;
    const auto path = tree.path("list.m3u");
    write_bytes(path, "precious\r\n");
    // A disk that fills up after four bytes.
    std::size_t room = 4;
    // Stands in for write() under the same contract: a count, possibly short, or -1 with errno
    // set. The first call takes the 4 bytes "a mu" and returns 4; the next finds no room and
    // fails, so the error arrives after part of the text is already on disk.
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
    EXPECT_EQ(result.reason, platform::error_text(ENOSPC));
    // The old bytes survive only if the new ones went to a separate file that was never moved into
    // place, and the listing below shows that this file was removed too.
    EXPECT_EQ(read_bytes(path), "precious\r\n");
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"list.m3u"});
}

TEST(AtomicFile, BytesMadeInPiecesGoInOrderAndAFailureStopsTheirMaking) {
    TempTree tree;
    const auto path = tree.path("list.htm");
    write_bytes(path, "precious\r\n");
    const std::vector<std::string> pieces = {"<html>\r\n", "<tr>\r\n", "</tr>\r\n", "</html>\r\n"};
    std::size_t made = 0;
    // The source calls `put` once per piece and must stop when it returns false. It is used for
    // two writes, so the loop resets `made` at the start of each run.
    const ByteSource source = [&](const std::function<bool(std::string_view)>& put) {
        // Counted before `put` is called, so a piece whose writing fails is included in `made`.
        for (made = 0; made < pieces.size();)
            if (!put(pieces[made++])) return;
    };
    ASSERT_TRUE(write_file_atomically(path, source).ok());
    EXPECT_EQ(read_bytes(path), "<html>\r\n<tr>\r\n</tr>\r\n</html>\r\n");

    write_bytes(path, "precious\r\n");
    // The first piece takes 8 bytes and leaves room for 4. The second has 6, so 4 are accepted and
    // the following call fails, which is why exactly two pieces have been made.
    std::size_t room = 12;  // the disk fills up in the second piece
    const WriteCall full_disk = [&](int fd, const char* data, std::size_t size) -> long {
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t n = std::min(size, room);
        room -= n;
        return ::write(fd, data, n);
    };
    EXPECT_EQ(write_file_atomically(path, source, full_disk).error, ENOSPC);
    EXPECT_EQ(made, 2u) << "nothing is made after the failed piece";
    EXPECT_EQ(read_bytes(path), "precious\r\n");
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"list.htm"});
}

#endif

TEST(AtomicWriteSteps, TheLoopWritesEverythingThroughShortWritesAndInterruptions) {
    struct Case {
        const char* what;
        // A script of the fake's answers. For example {4, -EINTR, 6} takes "abcd", is interrupted
        // once without taking anything, and then takes "efghij". A zero answer must end in EIO,
        // since treating it as progress would repeat the call for ever.
        std::vector<long> answers;  // per call: bytes taken (at most those offered), or -errno
        int error;
        std::string written;
    };
    const std::string text = "abcdefghij";
    const Case cases[] = {
        {"one write", {10}, 0, text},
        {"short writes", {3, 3, 4}, 0, text},
        {"an interruption, then the rest", {4, -EINTR, 6}, 0, text},
        {"a full disk after four bytes", {4, -ENOSPC}, ENOSPC, "abcd"},
        {"a write that writes nothing", {5, 0}, EIO, "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written;
        std::size_t call = 0;
        const WriteCall fake = [&](int, const char* data, std::size_t size) -> long {
            // at() throws if the loop asks more often than the script allows, so a needless retry
            // fails the test instead of reading past the end.
            const long answer = c.answers.at(call++);
            if (answer < 0) {
                errno = static_cast<int>(-answer);
                return -1;
            }
            // Records only what the answer claims was taken. If the loop then resumed from the
            // wrong offset, the collected text would have a gap or a repeat.
            written.append(data, std::min(size, static_cast<std::size_t>(answer)));
            return answer;
        };
        // The descriptor is -1 because the fake ignores it; a write that bypassed the fake would
        // fail.
        EXPECT_EQ(atomic_write::write_all(-1, text, fake), c.error);
        EXPECT_EQ(written, c.written);
        // Together with at() this pins the exact number of calls: none after a fatal error, and
        // none missing before it.
        EXPECT_EQ(call, c.answers.size());
    }
}

TEST(AtomicWriteSteps, ALongTextGoesToTheSystemInBoundedPiecesInOrder) {
    // Two full pieces and a remainder of 3 bytes, so both the bound and the short last piece are
    // seen.
    std::string text(2 * atomic_write::kWritePiece + 3, '\0');
    // Neighbouring bytes differ, so one that is lost or repeated shifts the rest and breaks the
    // comparison.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    std::string written;
    std::vector<std::size_t> offered;
    const WriteCall fake = [&](int, const char* data, std::size_t size) -> long {
        offered.push_back(size);
        written.append(data, size);
        return static_cast<long>(size);
    };
    EXPECT_EQ(atomic_write::write_all(-1, text, fake), 0);
    EXPECT_EQ(offered, (std::vector<std::size_t>{atomic_write::kWritePiece, atomic_write::kWritePiece, 3}));
    // Compared inside EXPECT_TRUE so that a failure does not print both long texts.
    EXPECT_TRUE(written == text);
}

TEST(AtomicWriteSteps, TemporaryNamesAreTheTargetsOwnInBothWidths) {
    const std::string prefix = atomic_write::temporary_prefix<char>("list.m3u");
    EXPECT_EQ(prefix, ".list.m3u.korimba-");
    // The leading dot is 1, the cut name 200 and ".korimba-" 9, so the prefix has 210 characters
    // instead of 310. The cut keeps the name of the temporary file short even when the target's
    // own name is very long.
    EXPECT_EQ(atomic_write::temporary_prefix<char>(std::string(300, 'n')).size(), 1 + 200 + 9u) << "cut to 200";
    // A fixed seed makes the name the same in every run.
    std::mt19937_64 engine(7);
    const std::string name = prefix + atomic_write::temporary_suffix<char>(engine);
    EXPECT_TRUE(atomic_write::is_temporary_name<char>(name, prefix)) << name;
    // The suffix must be exactly six lower-case letters or digits: three and seven characters,
    // capitals and a non-ASCII byte are refused, as is another target's prefix. The literal with
    // \xE9 is split because the hex escape would otherwise swallow the "de" after it.
    for (const std::string& other : std::vector<std::string>{prefix + "abc", prefix + "abcdefg", prefix + "ABCDEF",
                                                              prefix + "abc\xE9" "de", ".other.m3u.korimba-abcdef"})
        EXPECT_FALSE(atomic_write::is_temporary_name<char>(other, prefix)) << other;
    // The same rules hold for wide names: a non-ASCII character may stand in the target's name,
    // but not in the suffix.
    const std::wstring wide_prefix = atomic_write::temporary_prefix<wchar_t>(L"曲.m3u");
    EXPECT_EQ(wide_prefix, L".曲.m3u.korimba-");
    EXPECT_TRUE(atomic_write::is_temporary_name<wchar_t>(wide_prefix + L"a1b2c3", wide_prefix));
    EXPECT_FALSE(atomic_write::is_temporary_name<wchar_t>(wide_prefix + L"a1b2c曲", wide_prefix));
}

TEST(AtomicFile, RefusesWhatCannotBecomeTheFile) {
    TempTree tree;
    tree.folder("a folder.m3u");
    tree.file("plain");
    struct Case {
        std::string path;
        int error;
    };
    // The last entry gives an explicit length of 5 to keep the zero byte inside the path. A system
    // call taking a C string would stop there and write a file called "nul", so the path has to be
    // refused before it gets that far.
    const Case cases[] = {
        {tree.path("a folder.m3u"), EISDIR},
        {tree.path("missing/list.m3u"), ENOENT},
        // Windows says a file used as a folder is a path not found.
        {tree.path("plain/list.m3u"), kWindowsPaths ? ENOENT : ENOTDIR},
#ifdef _WIN32
        {"NUL", EINVAL},  // a device is never replaced by a plain file
#endif
        {"", ENOENT},
        {tree.path("nul") + std::string("\0.m3u", 5), EINVAL},
    };
    for (const auto& c : cases) {
        const auto result = write_file_atomically(c.path, "x");
        EXPECT_EQ(result.error, c.error) << c.path << ": " << result.reason;
    }
    // The refused folder must not have been used as a place to write into either.
    EXPECT_EQ(names_in(tree.path("a folder.m3u")), std::vector<std::string>{});
    // Proves that the path with the zero byte was not cut short and written.
    EXPECT_FALSE(std::filesystem::exists(tree.path("nul")));
}

#ifndef _WIN32
// Permission bits, other users, child processes, locks and signals are POSIX's.
TEST(AtomicFile, AReadOnlyFolderKeepsTheOldFile) {
    // The root is opened to 0755 so that the unprivileged user can reach the folder inside.
    TempTree tree;
    ::chmod(tree.root().c_str(), 0755);
    const auto folder = tree.folder("ro");
    const auto path = folder + "/list.m3u";
    write_bytes(path, "old\r\n");
    ::chmod(path.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    // Root ignores permission bits, so the write has to run unprivileged to meet the refusal. The
    // code tells the failures apart: 1 for a wrong error, 2 for changed contents.
    const int code = testing::run_unprivileged([&] {
        const auto result = write_file_atomically(path, "new\r\n");
        if (result.error != EACCES) return 1;
        return read_bytes(path) == "old\r\n" ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"list.m3u"});
}

TEST(AtomicFileLeftovers, TheNextWriteRemovesTheTemporaryFileOfACrashedWrite) {
    // Neither ending gives the writer a chance to tidy up: _exit() skips destructors and exit
    // handlers, and SIGKILL cannot be caught.
    const struct {
        const char* name;
        ChildWrite::End end;
    } cases[] = {{"the writer exited mid-write", ChildWrite::End::Exit},
                 {"the writer was killed mid-write", ChildWrite::End::Kill}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const auto path = tree.path("list.m3u");
        write_bytes(path, "old\r\n");
        ChildWrite crashed(path, std::string(100000, 'c'), c.end);
        // Checks the premise first; without a leftover the rest of the case would prove nothing.
        ASSERT_EQ(left_beside(tree.root(), {"list.m3u"}).size(), 1u) << "the crash leaves a temporary file";
        EXPECT_EQ(read_bytes(path), "old\r\n");

        // The cleanup is a side effect of an ordinary write to the same target. No separate call
        // is made for it.
        ASSERT_TRUE(write_file_atomically(path, "new\r\n").ok());
        EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"list.m3u"});
        EXPECT_EQ(read_bytes(path), "new\r\n");
    }
}

TEST(AtomicFileLeftovers, OnlyThisTargetsUnlockedTemporaryFilesAreRemoved) {
    TempTree tree;
    const auto path = tree.path("list.m3u");
    write_bytes(path, "old\r\n");
    // Files of other targets, other programs or of the user that look alike.
    const std::vector<std::string> look_alike = {
        ".list.m3u.korimba-abc12",   ".list.m3u.korimba-abc1234", ".list.m3u.korimba-ABC123",
        ".list.m3u.korimba-abc_12",  ".list.m3u.korimba-abc123~", "list.m3u.korimba-abc123",
        ".list.m3u.korimba-",        ".list.m3u.tmp-abc123",      ".list.m3u-korimba-abc123",
        ".list.m3.korimba-abc123",   ".other.m3u.korimba-abc123", "..list.m3u.korimba-abc123",
        ".list.m3u.korimba-abc123.m3u",
    };
    for (const auto& name : look_alike) write_bytes(tree.path(name), "user data");
    tree.folder(".list.m3u.korimba-dir123");                       // the right form, but a folder
    tree.link(tree.path("list.m3u"), ".list.m3u.korimba-lnk123");  // and a link
    write_bytes(tree.path(".list.m3u.korimba-held42"), "being written");
    write_bytes(tree.path(".list.m3u.korimba-stale9"), "abandoned");
    write_bytes(tree.path(".list.m3u.korimba-0zz9a1"), "abandoned");
    // Held by another process for as long as `writer` lives, so held42 counts as being written. It
    // differs from the two abandoned files by this lock alone, since its name has the same valid
    // form.
    ChildLock writer(tree.path(".list.m3u.korimba-held42"), ChildLock::Kind::WriterMark);

    ASSERT_TRUE(write_file_atomically(path, "new\r\n").ok());
    std::vector<std::string> expected = look_alike;
    // Folder, link and locked file all have a valid name and must still stay. Only stale9 and
    // 0zz9a1 are absent from the expected list.
    expected.insert(expected.end(),
                    {".list.m3u.korimba-dir123", ".list.m3u.korimba-lnk123", ".list.m3u.korimba-held42"});
    // names_in() sorts, so the expected list must be in the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left_beside(tree.root(), {"list.m3u"}), expected);
    // A name that is still listed could belong to an emptied or rewritten file, so the bytes are
    // checked as well.
    for (const auto& name : look_alike) EXPECT_EQ(read_bytes(tree.path(name)), "user data") << name;
    EXPECT_EQ(read_bytes(path), "new\r\n");
}

TEST(AtomicFileLeftovers, ALiveWritersTemporaryFileIsLeftAndItsWriteSucceeds) {
    TempTree tree;
    const auto path = tree.path("list.m3u");
    write_bytes(path, "old\r\n");
    // The child is held in its first write call with its temporary file open, while this process
    // completes a whole write to the same target.
    ChildWrite live(path, "from the other writer\r\n", ChildWrite::End::Finish);
    ASSERT_EQ(left_beside(tree.root(), {"list.m3u"}).size(), 1u);

    ASSERT_TRUE(write_file_atomically(path, "new\r\n").ok());
    EXPECT_EQ(left_beside(tree.root(), {"list.m3u"}).size(), 1u) << "the live writer's file stays";
    EXPECT_EQ(read_bytes(path), "new\r\n");

    // Once released, the child moves its file over the one just written, so the write that
    // finishes last decides the contents.
    const int status = live.release();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other write lost its temporary file";
    EXPECT_EQ(read_bytes(path), "from the other writer\r\n");
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"list.m3u"});
}

TEST(AtomicFileLeftovers, WritersOfOneTargetAtOnceNeverRemoveEachOthersFiles) {
    TempTree tree;
    const auto path = tree.path("list.m3u");
    constexpr int kWriters = 2;
    // Each round cleans up as well as writes, so 2 times 300 rounds give one writer's cleanup many
    // chances to meet a file the other has just made.
    constexpr int kRounds = 300;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            // Each writer repeats its own letter, so a mixture of two writes can be told from
            // either whole text.
            const std::string contents = std::string(2000, static_cast<char>('a' + w)) + "\r\n";
            for (int round = 0; round < kRounds; ++round)
                if (!write_file_atomically(path, contents).ok()) ::_exit(1);
            ::_exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"list.m3u"});
    const std::string last = read_bytes(path);
    // Which writer comes last is left open; the file must be one of the two complete texts.
    EXPECT_TRUE(last == std::string(2000, 'a') + "\r\n" || last == std::string(2000, 'b') + "\r\n");
}

// Runs the interrupted writer in a process of its own; its wait status.
struct Interrupted {
    // Stays -1 when no writer could be started because pipe() or fork() failed.
    int status = -1;
};

// Starts the helper program with its standard output on a pipe and takes the first byte from it as
// the sign that it is mid-write. It then sends the signal and collects the wait status. A separate
// program is used so that its signal handling starts fresh, without anything this test process has
// installed.
Interrupted run_interrupted_write(const std::string& mode, const std::string& target, int signal) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const std::string signal_text = std::to_string(signal);
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    // If the helper cannot be started, the child exits with 127, which none of the cases expects.
    if (pid == 0) {
        ::dup2(report[1], STDOUT_FILENO);
        ::close(report[0]);
        ::close(report[1]);
        ::execl(KORIMBA_INTERRUPTED_WRITE, KORIMBA_INTERRUPTED_WRITE, mode.c_str(), target.c_str(), signal_text.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(report[1]);
    // The parent's write end is closed by now, so a helper that dies without reporting gives end
    // of file here. No signal is then sent, which is how the "limit" case leaves the signal to the
    // kernel.
    char c = 0;
    // Mid-write now, unless the writer ends by itself (the file size limit).
    if (::read(report[0], &c, 1) == 1) ::kill(pid, signal);
    ::close(report[0]);
    Interrupted result;
    // A writer that outlives its signal would hang the suite: it is killed
    // after a while, which fails the case (SIGKILL is never expected).
    for (int waited_ms = 0; ::waitpid(pid, &result.status, WNOHANG) == 0; waited_ms += 10) {
        // Counts the sleeps, not the clock: 3000 rounds of 10 ms make about 30 seconds.
        if (waited_ms == 30000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &result.status, 0);
            break;
        }
        ::usleep(10000);
    }
    return result;
}

TEST(AtomicFileInterrupted, ASignalMidWriteRemovesTheTemporaryFileAndStillEndsTheProgram) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds asynchronous signals back until a call it watches,
    // and one re-raised from inside a handler can stay held for good.
    GTEST_SKIP() << "signal delivery differs under ThreadSanitizer";
#endif
    // An exit_code of -1 demands death by the signal itself, so that a parent process sees an
    // interrupted program and not an ordinary exit.
    const struct {
        const char* mode;
        int signal;
        int exit_code;  // -1: ended by the signal
    } cases[] = {
        {"stall", SIGINT, -1},
        {"stall", SIGTERM, -1},
        {"stall", SIGHUP, -1},
        {"stall", SIGXFSZ, -1},
        {"limit", SIGXFSZ, -1},           // raised by the kernel at the file size limit
        {"stall-two", SIGTERM, -1},       // writes on two threads
        {"chained-exit", SIGINT, 42},     // the program's own handler still runs
        {"chained-exit", SIGHUP, 42},
        {"chained-return", SIGTERM, 43},  // and when it returns, the write fails instead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + ", " + ::strsignal(c.signal));
        TempTree tree;
        const auto path = tree.path("list.m3u");
        write_bytes(path, "old\r\n");
        // This second file, list.m3u2, is present in each case and must come through untouched as
        // well.
        write_bytes(path + "2", "old 2\r\n");
        const ino_t old_inode = inode_of(path);

        const int status = run_interrupted_write(c.mode, path, c.signal).status;
        if (c.exit_code < 0) {
            // A handler that cleaned up and then called exit() would fail here, even with a code
            // such as 130.
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
            EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
        }
        EXPECT_EQ(names_in(tree.root()), (std::vector<std::string>{"list.m3u", "list.m3u2"}));
        EXPECT_EQ(read_bytes(path), "old\r\n");
        EXPECT_EQ(read_bytes(path + "2"), "old 2\r\n");
        // Equal bytes alone would not rule out that the old contents had been written back into a
        // new file.
        EXPECT_EQ(inode_of(path), old_inode);
    }
}

TEST(AtomicFileReadOnly, AFileTheUserMayNotWriteIsLeftAsItWas) {
    // The folder is open to everyone, so renaming over the file would succeed in each case. The
    // refusal must therefore come from the file's own permissions, even for root, whom the kernel
    // would let write.
    const struct {
        const char* name;
        unsigned mode;
        bool as_nobody;
        bool through_link;
    } cases[] = {
        {"0444, for this user (root may write anything)", 0444, false, false},
        {"0400, for this user", 0400, false, false},
        {"0555, for this user", 0555, false, false},
        {"0444, reached through a link", 0444, false, true},
        {"0444, for nobody", 0444, true, false},
        {"0644 of another owner, for nobody", 0644, true, false},  // the kernel says no
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        ::chmod(tree.root().c_str(), 0755);
        const auto folder = tree.folder("open");
        ::chmod(folder.c_str(), 0777);  // anyone may make files here: only the file's own rights count
        const auto path = folder + "/list.m3u";
        write_bytes(path, "precious\r\n");
        ::chmod(path.c_str(), c.mode);
        const ino_t old_inode = inode_of(path);
        // The link has the same read-only file behind it, so the refusal has to look at the
        // target's rights and not at the link's.
        const std::string given = c.through_link ? tree.link(path, "open/link.m3u") : path;
        // Returns a code instead of asserting, because it may run as another user: 1 means the
        // write went through, 2 that it failed with the wrong error, flag or text.
        const auto check = [&] {
            const auto result = write_file_atomically(given, "new\r\n");
            if (result.ok()) return 1;
            if (!result.read_only || result.error != EACCES || result.reason != platform::error_text(EACCES)) return 2;
            return 0;
        };
        EXPECT_EQ(c.as_nobody ? testing::run_unprivileged(check) : check(), 0);
        EXPECT_EQ(read_bytes(path), "precious\r\n");
        EXPECT_EQ(inode_of(path), old_inode);
        EXPECT_EQ(testing::mode_of(path), c.mode);
        // The link is listed as expected for the case that makes one; anything else is a leftover.
        EXPECT_EQ(left_beside(folder, {"list.m3u", "link.m3u"}), std::vector<std::string>{});
    }
}

TEST(AtomicFileReadOnly, OtherFailuresAndWritableFilesAreNotCalledReadOnly) {
    TempTree tree;
    ::chmod(tree.root().c_str(), 0755);
    const auto folder = tree.folder("open");
    ::chmod(folder.c_str(), 0777);
    const auto others = folder + "/others.m3u";  // root's, but anyone may write it
    write_bytes(others, "old\r\n");
    ::chmod(others.c_str(), 0666);
    // The file belongs to another user but its mode allows writing, so the write must succeed.
    // Mode 0666 has to be carried over on purpose, since a umask such as 022 would cut a new file
    // to 0644.
    const int code = testing::run_unprivileged([&] {
        const auto result = write_file_atomically(others, "new\r\n");
        if (!result.ok()) return 1;
        return read_bytes(others) == "new\r\n" && testing::mode_of(others) == 0666 ? 0 : 2;
    });
    EXPECT_EQ(code, 0);

    // Root replacing somebody else's file gives the new one back to its owner.
    if (::geteuid() == 0) {
        const auto theirs = folder + "/theirs.m3u";
        write_bytes(theirs, "old\r\n");
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        ::chmod(theirs.c_str(), 0640);
        ASSERT_TRUE(write_file_atomically(theirs, "new\r\n").ok());
        // A file newly made by root would belong to root, so owner and group 65534 show that both
        // were set to match the replaced file. The mask 07777 drops the file type and keeps the
        // permission bits.
        struct stat st {};
        ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(read_bytes(theirs), "new\r\n");
    }

    // The folder does not exist, which is no question of rights, so only the error is set and not
    // the flag.
    const auto missing = write_file_atomically(tree.path("missing/list.m3u"), "x");
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(missing.read_only);
    EXPECT_FALSE(write_file_atomically(tree.path("new.m3u"), "x").read_only);
}

// A folder like /tmp: anyone may make files there, only owners remove theirs.
struct SharedFolderFixture : ::testing::Test {
    // Declared first, so the tree exists before the paths below are filled in and is destroyed
    // after them.
    TempTree tree;
    std::string shared;
    std::string victim;  // a third user's file elsewhere, which a planted link names
    // The root must be passable for other users, and 01777 sets the sticky bit that makes the
    // folder a shared one. The victim lies outside it and, when the suite runs as root, belongs to
    // user 1, who is neither the writer nor the planter of the links. Without root the chown()
    // fails, and the tests that depend on it skip themselves.
    SharedFolderFixture() {
        ::chmod(tree.root().c_str(), 0755);
        shared = tree.folder("shared");
        ::chmod(shared.c_str(), 01777);
        victim = tree.folder("elsewhere") + "/theirs";
        write_bytes(victim, "their file\n");
        (void)::chown(victim.c_str(), 1, 1);
    }
    // A link made by nobody, as another user would plant it.
    void plant_link(const std::string& target, const std::string& name) const {
        // Made through the unprivileged user so that the link's owner really is somebody else; a
        // link made here directly would belong to the writer.
        ASSERT_EQ(testing::run_unprivileged([&] { return ::symlink(target.c_str(), (shared + "/" + name).c_str()) == 0 ? 0 : 1; }), 0);
    }
};

TEST_F(SharedFolderFixture, AnotherUsersLinkIsNeitherFollowedNorReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "the planted link is planted as another user";
    // One link leads to an existing file and the other to a name that does not exist yet.
    // Following the first would overwrite the victim, following the second would create a file in
    // a place the other user chose.
    plant_link(victim, "list.m3u");
    plant_link(tree.path("elsewhere/none-yet"), "dangling.m3u");
    const ino_t victim_inode = inode_of(victim);
    for (const char* name : {"list.m3u", "dangling.m3u"}) {
        SCOPED_TRACE(name);
        const auto result = write_file_atomically(shared + "/" + name, "the playlist\r\n");
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.planted);
        EXPECT_EQ(result.error, EPERM);
        EXPECT_EQ(result.reason, "another user's link or file in a folder open to all users");
        struct stat st {};
        // lstat() succeeds only if the name still exists, and S_ISLNK fails if a regular file was
        // renamed over it.
        ASSERT_EQ(::lstat((shared + "/" + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself was replaced";
    }
    EXPECT_EQ(read_bytes(victim), "their file\n");
    EXPECT_EQ(inode_of(victim), victim_inode);
    EXPECT_FALSE(std::filesystem::exists(tree.path("elsewhere/none-yet")));
    EXPECT_EQ(left_beside(shared, {"list.m3u", "dangling.m3u"}), std::vector<std::string>{});

    // Nor a plain file of theirs, which root could otherwise rename over.
    ASSERT_EQ(testing::run_unprivileged([&] { return write_file_atomically(shared + "/own.m3u", "nobody's\r\n").ok() ? 0 : 1; }), 0);
    // Root passes every permission check, so the kernel would allow this rename. The refusal comes
    // from comparing owners.
    const auto result = write_file_atomically(shared + "/own.m3u", "root's\r\n");
    EXPECT_TRUE(result.planted);
    EXPECT_EQ(read_bytes(shared + "/own.m3u"), "nobody's\r\n");
}

TEST_F(SharedFolderFixture, LinksOfTheWriterOrOfTheFoldersOwnerAreFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases need another user";
    // Root owns the folder: its own link is followed, for root and for nobody.
    const std::string mine = tree.folder("elsewhere/mine") + "/list.m3u";
    write_bytes(mine, "old\r\n");
    ::chmod(tree.path("elsewhere/mine").c_str(), 0777);
    ::chmod(mine.c_str(), 0666);
    ASSERT_EQ(::symlink(mine.c_str(), (shared + "/root.m3u").c_str()), 0);
    // The file's 0666 must survive this write, because nobody writes the same file next.
    ASSERT_TRUE(write_file_atomically(shared + "/root.m3u", "by root\r\n").ok());
    EXPECT_EQ(read_bytes(mine), "by root\r\n");
    EXPECT_EQ(testing::run_unprivileged([&] { return write_file_atomically(shared + "/root.m3u", "by nobody\r\n").ok() ? 0 : 1; }), 0);
    EXPECT_EQ(read_bytes(mine), "by nobody\r\n");
    // Nobody's link, followed by nobody.
    plant_link(mine, "nobody.m3u");
    EXPECT_EQ(testing::run_unprivileged([&] { return write_file_atomically(shared + "/nobody.m3u", "again\r\n").ok() ? 0 : 1; }), 0);
    EXPECT_EQ(read_bytes(mine), "again\r\n");
    // A folder open to all but not sticky is no such folder: everyone there may replace anything anyway.
    ::chmod(shared.c_str(), 0777);
    // Root follows nobody's link here. With the sticky bit still set, the same combination is
    // refused.
    ASSERT_TRUE(write_file_atomically(shared + "/nobody.m3u", "not sticky\r\n").ok());
    EXPECT_EQ(read_bytes(mine), "not sticky\r\n");
}

TEST_F(SharedFolderFixture, AnotherUsersLeftoverTemporaryFileStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "the leftover must be another user's";
    // The name is a valid temporary name for list.m3u and no process holds the file, so its owner
    // is the one thing that protects it. Root would be able to delete it.
    const std::string leftover = shared + "/.list.m3u.korimba-abc123";
    ASSERT_EQ(testing::run_unprivileged([&] {
                  write_bytes(leftover, "theirs");
                  return 0;
              }),
              0);
    ASSERT_TRUE(write_file_atomically(shared + "/list.m3u", "x\r\n").ok());
    EXPECT_TRUE(std::filesystem::exists(leftover));
}

TEST_F(SharedFolderFixture, AnotherUsersLinkAnywhereOnThePathIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the planted link is planted as another user";
    // Nobody's link to a folder of a third user, and root's own links that lead through it.
    const std::string victims = tree.path("elsewhere");
    plant_link(victims, "sub");
    // This link is root's and lies outside the shared folder, so looking only at the first link,
    // or only at the folder named in the path, would let it pass.
    ASSERT_EQ(::symlink((shared + "/sub").c_str(), tree.path("mine").c_str()), 0);
    // The text is relative and is resolved from the shared folder, so it goes through the planted
    // "sub". A check that stops at root's own link would miss that.
    ASSERT_EQ(::symlink("sub/theirs", (shared + "/root-to-sub.m3u").c_str()), 0);
    ::chown(victims.c_str(), 1, 1);
    const ino_t victim_inode = inode_of(victim);
    const std::string cases[] = {
        shared + "/sub/theirs",         // replacing a file of theirs
        shared + "/sub/new.m3u",        // or putting a new one beside it
        shared + "/sub/../x.m3u",       // gone through, then back out
        shared + "/sub/",               // the link itself as a folder
        tree.path("mine/theirs"),       // reached through root's own link
        shared + "/root-to-sub.m3u",    // root's link in the shared folder, whose text goes through theirs
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        const auto result = write_file_atomically(path, "root's playlist\r\n");
        EXPECT_TRUE(result.planted);
        EXPECT_EQ(result.error, EPERM);
    }
    EXPECT_EQ(read_bytes(victim), "their file\n");
    EXPECT_EQ(inode_of(victim), victim_inode);
    // Neither the new name nor a temporary file may have reached the victim's folder.
    EXPECT_EQ(names_in(victims), std::vector<std::string>{"theirs"});
    // For sub/../x.m3u the kernel goes through the link first, so ".." leads to the tree's root
    // and not back to the shared folder. Both places are checked, here and in the next line, to
    // catch a file written under either reading of the path.
    EXPECT_EQ(left_beside(tree.root(), {"elsewhere", "mine", "shared"}), std::vector<std::string>{});
    EXPECT_EQ(left_beside(shared, {"sub", "root-to-sub.m3u"}), std::vector<std::string>{});
    // Nobody follows their own link.
    ::chmod(victims.c_str(), 0777);
    // The same link is followed when its own user writes, which shows that the refusal depends on
    // who made the link and not on its being there.
    EXPECT_EQ(testing::run_unprivileged([&] { return write_file_atomically(shared + "/sub/nobody.m3u", "x\r\n").ok() ? 0 : 1; }), 0);
    EXPECT_EQ(read_bytes(victims + "/nobody.m3u"), "x\r\n");
}

TEST_F(SharedFolderFixture, AnotherUsersFifoIsRefusedWhetherOrNotItIsRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "the FIFO is made as another user";
    const std::string fifo = shared + "/fifo.m3u";
    ASSERT_EQ(testing::run_unprivileged([&] { return ::mkfifo(fifo.c_str(), 0666) == 0 ? 0 : 1; }), 0);
    // Read: the list must not reach them. Unread: the write must not wait.
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "unread");
        // Without O_NONBLOCK, opening the FIFO for reading would wait for a writer and block the
        // test.
        const int reader = read ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const auto result = write_file_atomically(fifo, "root's playlist\r\n");
        EXPECT_TRUE(result.planted);
        if (reader >= 0) {
            char c;
            // A result of 0 means that there is no data and no writer. Delivered bytes would give
            // 1.
            EXPECT_EQ(::read(reader, &c, 1), 0) << "bytes reached the FIFO";
            ::close(reader);
        }
    }
}

// A FIFO that nobody reads is refused at once rather than waited for. The
// write runs in a child, so that a wait ends with the child, not the run.
TEST(AtomicFileStreams, AFifoThatNobodyReadsIsRefusedWithoutWaiting) {
    TempTree tree;
    const std::string fifo = tree.path("fifo.m3u");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // A write that waits is ended by the alarm's signal, so WIFEXITED is false in the parent and
    // the test fails instead of hanging.
    if (pid == 0) {
        ::alarm(60);  // a write that waits would wait for ever
        // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader.
        const auto result = write_file_atomically(fifo, "a.mp3\r\n");
        ::_exit(result.error == ENXIO && result.reason == "it is a FIFO that no program reads from" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// /dev/stdout, /dev/stderr and /dev/fd/N are the streams the program has:
// written where they stand, so a log that standard output appends to keeps
// what it held, and a socket takes the bytes as a pipe does.
TEST(AtomicFileStreams, TheProgramsOwnStreamsAreWrittenWhereTheyStand) {
    struct Case {
        const char* name;
        int fd;
    };
    // Descriptor 40 is reached by two different paths, and neither number belongs to a standard
    // stream.
    const Case cases[] = {{"/dev/stdout", 1}, {"/dev/stderr", 2}, {"/dev/fd/40", 40}, {"/proc/self/fd/40", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const std::string log = tree.path("log");
        write_bytes(log, "keep\n");
        int sockets[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Both kept above the descriptor named, which dup2 replaces.
            const int appended = ::fcntl(::open(log.c_str(), O_WRONLY | O_APPEND), F_DUPFD, 50);
            // F_DUPFD gives the lowest free number from 50 up, so the dup2() calls onto 1, 2 or 40
            // cannot close this copy.
            const int socket = ::fcntl(sockets[1], F_DUPFD, 50);
            ::dup2(appended, c.fd);
            bool ok = write_file_atomically(c.name, "a.mp3\r\n").ok();
            // A socket there, as standard output is under a service manager.
            ::dup2(socket, c.fd);
            ::close(sockets[1]);
            // On Linux a socket cannot be opened again through such a path, so success means the
            // bytes went through the existing descriptor. The && keeps a failure of the first
            // write from being hidden.
            ok = ok && write_file_atomically(c.name, "b.mp3\r\n").ok();
            ::_exit(ok ? 0 : 1);
        }
        ::close(sockets[1]);
        std::string got;
        char buffer[64];
        // Ends at end of file, which comes when the child exits, because the parent has closed its
        // own copy of the other end.
        for (ssize_t n; (n = ::read(sockets[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
        ::close(sockets[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // "keep\n" is still in front, so the log was neither cut nor replaced, and the second
        // write did not reach it.
        EXPECT_EQ(read_bytes(log), "keep\na.mp3\r\n");
        EXPECT_EQ(got, "b.mp3\r\n");
        EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"log"});
    }
    // A descriptor the program does not have is no file of that name.
    EXPECT_EQ(write_file_atomically("/dev/fd/987654", "x").error, EBADF);
}

TEST(AtomicFileStreams, APipeOrATerminalIsWrittenStraight) {
    // /dev/stdout into a pipe, as "korimba-cli -o /dev/stdout | ..." gives it.
    int pipe_fds[2];
    // The pipe takes the few bytes without a reader, so the child can finish before the parent
    // starts reading.
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::dup2(pipe_fds[1], 1);
        ::_exit(write_file_atomically("/dev/stdout", "a.mp3\r\n").ok() ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, "a.mp3\r\n");

    // A named FIFO, and a character device, stay what they are.
    TempTree tree;
    const std::string fifo = tree.path("fifo.m3u");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A reader must be open before the write, which would otherwise be refused; O_NONBLOCK lets
    // this open return although no writer exists yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(write_file_atomically(fifo, "b.mp3\r\n").ok());
    std::string read_back(64, '\0');
    const ssize_t length = ::read(reader, read_back.data(), read_back.size());
    // A failed read gives an empty string, so the comparison fails instead of converting -1 to a
    // huge size.
    read_back.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    ::close(reader);
    EXPECT_EQ(read_back, "b.mp3\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // When the suite runs as root, a rename over the device could succeed, so the S_ISCHR check
    // below would catch a plain file in its place.
    EXPECT_TRUE(write_file_atomically("/dev/null", "c.mp3\r\n").ok());
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(names_in(tree.root()), std::vector<std::string>{"fifo.m3u"});
}

TEST(AtomicFileStreams, ASocketIsNeverReplaced) {
    TempTree tree;
    const std::string path = tree.path("socket.m3u");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so the terminating zero also fits; the copy below includes it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket file, which stays in the folder after the descriptor is closed,
    // so it can still be examined at the end.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(write_file_atomically(path, "x").error, EINVAL);
    ::close(fd);
    struct stat st {};
    // The name must still be the socket: a rename would have put a regular file there.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

#endif

}  // namespace
}  // namespace korimba::platform
