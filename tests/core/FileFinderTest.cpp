/*
 * Runs the folder walk on real temporary trees and checks what it reports, in which order, how
 * many folders it counts and how it ends. The finder is set up with callbacks, patterns and
 * sometimes a threshold, then search calls back while it walks; Recorder collects those calls.
 * Counts and the stopped state carry over from one search to the next on the same finder. Results
 * are sorted where one folder yields several entries, since the file system decides their order.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "core/collection/FileFinder.h"
#include "core/collection/MediaTypes.h"
#include "platform/Directory.h"
#include "TempTree.h"
#include "Unprivileged.h"

namespace korimba {
namespace {

using testing::TempTree;

constexpr std::int64_t kOld = 315532800;  // 1980-01-01, before any threshold used here

// A tick is 100 ns, so 500 ns is 5 ticks and 400 ns is 4.
std::int64_t ticks_of(std::int64_t unix_seconds, long nanoseconds = 0) {
    return unix_seconds * 10000000LL + nanoseconds / 100 + platform::kUnixEpochTicks;
}

// A finder with the session's patterns whose reports and entries are recorded.
struct Recorder {
    FileFinder finder;
    std::vector<std::string> found;
    int entries = 0;
    // Both callbacks capture this, so a Recorder must stay where it was built: a copy's finder
    // would still write into the original.
    Recorder() {
        finder.on_found = [this](const std::string& path) { found.push_back(path); };
        finder.on_entry = [this] { ++entries; };
        finder.set_patterns(search_patterns());
    }
};

TEST(AsFolderPath, KeepsTrailingBlanksAndEndsInOneSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/m", "/m/"}, {"/m/", "/m/"}, {"/m   ", "/m   /"}, {"/m/ ", "/m/ /"}, {"", "/"}, {"  ", "  /"},
        {"/m.", "/m./"},
    };
    // Blanks and dots are part of a name, so only a missing final separator is added; the empty
    // text becomes the root folder.
    for (const auto& [in, out] : cases) EXPECT_EQ(as_folder_path(in), out) << '"' << in << '"';
}

TEST(FileFinder, ReportsRootFilesThenEachSubfolderDepthFirst) {
    TempTree tree;
    tree.file("x.mp3");
    tree.file("a/y.wav");
    tree.file("a/b/z.ogg");
    tree.file("a/b/skip.flac");
    Recorder r;
    r.finder.search(tree.root());
    // Compared without sorting: each folder holds a single matching file, so the order comes from
    // the walk alone.
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("x.mp3"), tree.path("a/y.wav"), tree.path("a/b/z.ogg")}));
    // The starting folder is not counted, only "a" and "a/b".
    EXPECT_EQ(r.finder.folders_walked(), 2u);
}

TEST(FileFinder, CallsOnEntryAfterEveryListedEntry) {
    TempTree tree;
    tree.file("1.mp3");
    tree.file("notes.doc");
    tree.file("sub/2.mp3");
    Recorder r;
    r.finder.search(tree.root());
    // root: ".", "..", 1.mp3, notes.doc, sub; sub: ".", "..", 2.mp3
    EXPECT_EQ(r.entries, 8);
}

TEST(FileFinder, TwoSearchesCountEachFolderTwice) {
    TempTree tree;
    tree.folder("a/b");
    tree.folder("c");
    Recorder r;
    r.finder.search(tree.root());
    r.finder.search(tree.root() + "/");
    // Three subfolders, walked twice: the count is not reset between searches, and the trailing
    // separator makes no difference.
    EXPECT_EQ(r.finder.folders_walked(), 6u);
    EXPECT_EQ(std::count(r.found.begin(), r.found.end(), tree.path("c")), 0);
}

TEST(FileFinder, ReportsAtTheThresholdButNotOneTickEarlier) {
    TempTree tree;
    const std::int64_t when = 1700000000;
    // 500 ns and 400 ns lie exactly one tick apart, so this pair shows that the threshold itself
    // is included.
    TempTree::set_write_time(tree.file("at.mp3"), when, 500);
    TempTree::set_write_time(tree.file("before.mp3"), when, 400);
    TempTree::set_write_time(tree.file("after.mp3"), when + 1);
    Recorder r;
    r.finder.set_threshold(ticks_of(when, 500));
    EXPECT_EQ(r.finder.threshold(), ticks_of(when, 500));
    r.finder.search(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("after.mp3"), tree.path("at.mp3")}));
}

TEST(FileFinder, ReportsEverythingBeforeTheThresholdIsSet) {
    TempTree tree;
    TempTree::set_write_time(tree.file("old.mp3"), kOld);
    Recorder r;
    EXPECT_EQ(r.finder.threshold(), 0);
    r.finder.search(tree.root());
    EXPECT_EQ(r.found, std::vector<std::string>{tree.path("old.mp3")});
}

TEST(FileFinder, WalksFoldersNamedLikeMediaWithoutReportingThem) {
    TempTree tree;
    // The folder's own name matches *.mp3, yet only the file inside may be reported.
    tree.file("Album.mp3/inside.ogg");
    tree.file(".hidden.mp3");
    Recorder r;
    r.finder.search(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path(".hidden.mp3"), tree.path("Album.mp3/inside.ogg")}));
}

TEST(FileFinder, ReportsOncePerMatchingPattern) {
    TempTree tree;
    tree.file("Song.MP3");
    FileFinder finder;
    std::vector<std::string> found;
    finder.on_found = [&](const std::string& p) { found.push_back(p); };
    finder.set_patterns({"*.mp3", "*.ogg", "s*", "?ong.mp?"});
    finder.search(tree.root());
    // Three of the four patterns match, all but *.ogg, and the path is reported once for each; the
    // finder does not remove repeats.
    EXPECT_EQ(found, std::vector<std::string>(3, tree.path("Song.MP3")));

    found.clear();
    finder.set_patterns({"*.Mp3"});  // the new list replaces the old one; case ignored
    finder.search(tree.root());
    EXPECT_EQ(found, std::vector<std::string>{tree.path("Song.MP3")});
}

TEST(FileFinder, TreatsMissingFilesAndUnreadablePathsAsEmptyFolders) {
    TempTree tree;
    const std::string file = tree.file("a.mp3");
    Recorder r;
    r.finder.search(tree.path("missing"));
    r.finder.search(file);
    // This path fails for its length, not merely for being absent, and must be treated the same
    // way.
    r.finder.search(tree.path("missing") + std::string(5000, 'x'));
    EXPECT_TRUE(r.found.empty());
    EXPECT_EQ(r.finder.folders_walked(), 0u);
}

TEST(FileFinder, SkipsAnUnreadableSubfolderAndGoesOn) {
    TempTree tree;
    tree.file("locked/secret.mp3");
    tree.file("open/song.mp3");
    // Root reads every folder, so the walk runs in a child without that power,
    // which must still reach the tree.
    ::chmod(tree.root().c_str(), 0755);
    ::chmod(tree.path("open").c_str(), 0755);
    ::chmod(tree.path("locked").c_str(), 0);
    const std::vector<std::string> expected = {tree.path("open/song.mp3")};
    // The walk's verdict comes back as a number, 0 for right, because an expectation that failed
    // inside the child would not reach this process.
    const int code = testing::run_unprivileged([&] {
        Recorder r;
        r.finder.search(tree.root());
        // The locked folder still counts as walked.
        return r.found == expected && r.finder.folders_walked() == 2 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST(FileFinder, GoesOnWhenASubfolderVanishesDuringTheWalk) {
    TempTree tree;
    tree.file("a/1.mp3");
    tree.file("b/2.mp3");
    tree.file("c/3.mp3");
    Recorder r;
    // This replaces the recorder's own on_entry, so it has to count for itself; only the first
    // call, when the count is still 0, removes the folder.
    r.finder.on_entry = [&] {
        // The root's listing has been read; "b" goes before the walk gets to it.
        if (r.entries++ == 0) std::filesystem::remove_all(tree.path("b"));
    };
    r.finder.search(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("a/1.mp3"), tree.path("c/3.mp3")}));
    EXPECT_EQ(r.finder.folders_walked(), 3u);  // the vanished one too
}

TEST(FileFinder, StopDuringAnEntryEndsThisAndEveryLaterSearch) {
    TempTree tree;
    for (int i = 0; i < 20; ++i) tree.file("d" + std::to_string(i) + "/" + std::to_string(i) + ".mp3");
    Recorder r;
    // Stops from inside the third callback, while the root is still being listed: with "." and
    // ".." the root alone has 22 entries.
    r.finder.on_entry = [&] {
        if (++r.entries == 3) r.finder.stop();
    };
    EXPECT_FALSE(r.finder.stopped());
    r.finder.search(tree.root());
    EXPECT_TRUE(r.finder.stopped());
    const std::size_t reported = r.found.size();
    EXPECT_LE(reported, 1u);
    EXPECT_EQ(r.entries, 3) << "the walk must end at the next entry";
    // The stop is lasting: a new search makes no callbacks at all, so both counts stay as they
    // were.
    r.finder.search(tree.root());
    EXPECT_EQ(r.found.size(), reported);
    EXPECT_EQ(r.entries, 3);
}

TEST(FileFinder, FollowsLinksButEndsCyclesAndSkipsBrokenOnes) {
    TempTree tree;
    const std::string target = tree.file("elsewhere/old.mp3");
    TempTree::set_write_time(target, kOld);
    tree.file("music/new.mp3");
    // Lies outside the searched folder, so it can be found only through the link, and is then
    // reported under the link's path.
    tree.file("shared/linked.ogg");
    tree.link(target, "music/link-to-old.mp3");
    tree.link(tree.path("nowhere.mp3"), "music/broken.mp3");
    tree.link(tree.path("music"), "music/loop");       // back up the tree
    tree.link(tree.path("shared"), "music/shared-link");
    // The link itself is new; the time that counts is its target's.
    timespec now[2] = {{std::time(nullptr), 0}, {std::time(nullptr), 0}};
    ::utimensat(AT_FDCWD, tree.path("music/link-to-old.mp3").c_str(), now, AT_SYMLINK_NOFOLLOW);

    Recorder r;
    // One day after the target's time: the target falls below the threshold while the link,
    // stamped with the current time, lies above it. Going by the link's own time would report
    // link-to-old.mp3.
    r.finder.set_threshold(ticks_of(kOld + 86400));
    r.finder.search(tree.path("music"));
    std::sort(r.found.begin(), r.found.end());
    // No path through music/loop appears, so the link back to the starting folder was not walked a
    // second time.
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("music/new.mp3"), tree.path("music/shared-link/linked.ogg")}));
}

TEST(FileFinder, PassesNamesThroughByteForByte) {
    TempTree tree;
    // Invalid UTF-8, a control character and a line break, all legal in a Linux file name.
    const std::string name = "\xff\xfe bad \x01\nline.mp3";
    tree.file(name);
    tree.file("曲/歌.mp3");
    Recorder r;
    r.finder.search(tree.root());
    std::sort(r.found.begin(), r.found.end());
    // std::string compares bytes as unsigned, so the name starting with 0xFF sorts after the UTF-8
    // one.
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("曲/歌.mp3"), tree.path(name)}));
}

TEST(FileFinder, WalksTreesDeeperThanPathMax) {
    TempTree tree;
    const std::string component(200, 'd');
    // The tree is built step by step through folder descriptors, because a single path of this
    // length would be refused by the system calls.
    int fd = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string expected = tree.root();
    // 25 levels of 201 bytes, separator included, make 5025 bytes, while each name stays under the
    // usual limit of 255.
    for (int level = 0; level < 25; ++level) {
        ASSERT_EQ(::mkdirat(fd, component.c_str(), 0755), 0);
        const int child = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
        expected += "/" + component;
    }
    const int file = ::openat(fd, "deep.mp3", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    expected += "/deep.mp3";
    // Guards the test itself: with a shorter path it would pass without reaching the case it is
    // meant for.
    ASSERT_GT(expected.size(), 4096u);

    Recorder r;
    r.finder.search(tree.root());
    EXPECT_EQ(r.found, std::vector<std::string>{expected});
    EXPECT_EQ(r.finder.folders_walked(), 25u);
}

}  // namespace
}  // namespace korimba
