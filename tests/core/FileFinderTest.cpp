#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "core/collection/ClsFindFile.h"
#include "core/collection/DateTime.h"
#include "core/collection/MediaTypes.h"
#include "platform/Directory.h"
#include "TempTree.h"
#include "Unprivileged.h"

namespace korimba {
namespace {

using testing::TempTree;

constexpr std::int64_t kOld = 315532800;  // 1980-01-01, before any threshold used here

std::int64_t ticks_of(std::int64_t unix_seconds, long nanoseconds = 0) {
    return unix_seconds * 10000000LL + nanoseconds / 100 + platform::kUnixEpochTicks;
}

// A finder whose reports and yields are recorded.
struct Recorder {
    ClsFindFile finder;
    std::vector<std::string> found;
    int yields = 0;
    Recorder() {
        finder.Find = [this](const std::string& path) { found.push_back(path); };
        finder.Yield = [this] { ++yields; };
        finder.Patterns(search_patterns());
    }
};

TEST(FixDirPath, TrimsBlanksAndEndsInOneSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/m", "/m/"}, {"/m/", "/m/"}, {"/m   ", "/m/"}, {"/m/ ", "/m/"}, {"", "/"}, {"  ", "/"},
        {"/m\t", "/m\t/"},  // only blanks are trimmed
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ClsFindFile::FixDirPath(in), out) << '"' << in << '"';
}

TEST(ClsFindFile, ReportsRootFilesThenEachSubfolderDepthFirst) {
    TempTree tree;
    tree.file("x.mp3");
    tree.file("a/y.wav");
    tree.file("a/b/z.ogg");
    tree.file("a/b/skip.flac");
    Recorder r;
    r.finder.SearchFiles(tree.root());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("x.mp3"), tree.path("a/y.wav"), tree.path("a/b/z.ogg")}));
    ASSERT_EQ(r.finder.ListCount(), 2);
    EXPECT_EQ(r.finder.FindDir(0), tree.path("a"));
    EXPECT_EQ(r.finder.FindDir(1), tree.path("a/b"));
    EXPECT_THROW((void)r.finder.FindDir(2), std::out_of_range);
    EXPECT_THROW((void)r.finder.FindDir(-1), std::out_of_range);
}

TEST(ClsFindFile, YieldsAfterEveryListedEntry) {
    TempTree tree;
    tree.file("1.mp3");
    tree.file("notes.doc");
    tree.file("sub/2.mp3");
    Recorder r;
    r.finder.SearchFiles(tree.root());
    // root: ".", "..", 1.mp3, notes.doc, sub; sub: ".", "..", 2.mp3
    EXPECT_EQ(r.yields, 8);
}

TEST(ClsFindFile, TwoSearchesRecordEachFolderTwice) {
    TempTree tree;
    tree.folder("a/b");
    tree.folder("c");
    Recorder r;
    r.finder.SearchFiles(tree.root());
    r.finder.SearchFiles(tree.root() + "/");
    EXPECT_EQ(r.finder.ListCount(), 6);
    EXPECT_EQ(std::count(r.found.begin(), r.found.end(), tree.path("c")), 0);
}

TEST(ClsFindFile, ReportsAtTheThresholdButNotOneTickEarlier) {
    TempTree tree;
    const std::int64_t when = 1700000000;
    TempTree::set_write_time(tree.file("at.mp3"), when, 500);
    TempTree::set_write_time(tree.file("before.mp3"), when, 400);
    TempTree::set_write_time(tree.file("after.mp3"), when + 1);
    Recorder r;
    r.finder.ThresholdTicks(ticks_of(when, 500));
    r.finder.SearchFiles(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("after.mp3"), tree.path("at.mp3")}));
}

TEST(ClsFindFile, ReportsEverythingBeforeTheThresholdIsSet) {
    TempTree tree;
    TempTree::set_write_time(tree.file("old.mp3"), kOld);
    Recorder r;
    EXPECT_EQ(r.finder.ThresholdTicks(), 0);
    r.finder.SearchFiles(tree.root());
    EXPECT_EQ(r.found, std::vector<std::string>{tree.path("old.mp3")});
}

TEST(ClsFindFile, WalksFoldersNamedLikeMediaWithoutReportingThem) {
    TempTree tree;
    tree.file("Album.mp3/inside.ogg");
    tree.file(".hidden.mp3");
    Recorder r;
    r.finder.SearchFiles(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path(".hidden.mp3"), tree.path("Album.mp3/inside.ogg")}));
}

TEST(ClsFindFile, ReportsOncePerMatchingPattern) {
    TempTree tree;
    tree.file("Song.MP3");
    ClsFindFile finder;
    std::vector<std::string> found;
    finder.Find = [&](const std::string& p) { found.push_back(p); };
    finder.Patterns({"*.mp3", "*.ogg", "s*", "?ong.mp?"});
    finder.SearchFiles(tree.root());
    EXPECT_EQ(found.size(), 3u);

    found.clear();
    finder.Pattern("*.Mp3");  // a single pattern again, case ignored
    finder.SearchFiles(tree.root());
    EXPECT_EQ(found, std::vector<std::string>{tree.path("Song.MP3")});
    EXPECT_EQ(finder.Pattern(), "*.Mp3");
}

TEST(ClsFindFile, TreatsMissingFilesAndUnreadablePathsAsEmptyFolders) {
    TempTree tree;
    const std::string file = tree.file("a.mp3");
    Recorder r;
    r.finder.SearchFiles(tree.path("missing"));
    r.finder.SearchFiles(file);
    r.finder.SearchFiles(tree.path("missing") + std::string(5000, 'x'));
    EXPECT_TRUE(r.found.empty());
    EXPECT_EQ(r.finder.ListCount(), 0);
}

TEST(ClsFindFile, SkipsAnUnreadableSubfolderAndGoesOn) {
    TempTree tree;
    tree.file("locked/secret.mp3");
    tree.file("open/song.mp3");
    // Root reads every folder, so the walk runs in a child without that power,
    // which must still reach the tree.
    ::chmod(tree.root().c_str(), 0755);
    ::chmod(tree.path("open").c_str(), 0755);
    ::chmod(tree.path("locked").c_str(), 0);
    const std::vector<std::string> expected = {tree.path("open/song.mp3")};
    const int code = testing::run_unprivileged([&] {
        Recorder r;
        r.finder.SearchFiles(tree.root());
        // The locked folder is still recorded as found.
        return r.found == expected && r.finder.ListCount() == 2 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST(ClsFindFile, GoesOnWhenASubfolderVanishesDuringTheWalk) {
    TempTree tree;
    tree.file("a/1.mp3");
    tree.file("b/2.mp3");
    tree.file("c/3.mp3");
    Recorder r;
    r.finder.Yield = [&] {
        // The root's listing has been read; "b" goes before the walk gets to it.
        if (r.yields++ == 0) std::filesystem::remove_all(tree.path("b"));
    };
    r.finder.SearchFiles(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("a/1.mp3"), tree.path("c/3.mp3")}));
    EXPECT_EQ(r.finder.ListCount(), 3);
}

TEST(ClsFindFile, StopSerchDuringAYieldEndsThisAndEveryLaterSearch) {
    TempTree tree;
    for (int i = 0; i < 20; ++i) tree.file("d" + std::to_string(i) + "/" + std::to_string(i) + ".mp3");
    Recorder r;
    r.finder.Yield = [&] {
        if (++r.yields == 3) r.finder.StopSerch();
    };
    r.finder.SearchFiles(tree.root());
    const std::size_t reported = r.found.size();
    EXPECT_LE(reported, 1u);
    EXPECT_EQ(r.yields, 3) << "the walk must end at the next entry";
    r.finder.SearchFiles(tree.root());
    EXPECT_EQ(r.found.size(), reported);
    EXPECT_EQ(r.yields, 3);
}

TEST(ClsFindFile, FollowsLinksButEndsCyclesAndSkipsBrokenOnes) {
    TempTree tree;
    const std::string target = tree.file("elsewhere/old.mp3");
    TempTree::set_write_time(target, kOld);
    tree.file("music/new.mp3");
    tree.file("shared/linked.ogg");
    tree.link(target, "music/link-to-old.mp3");
    tree.link(tree.path("nowhere.mp3"), "music/broken.mp3");
    tree.link(tree.path("music"), "music/loop");       // back up the tree
    tree.link(tree.path("shared"), "music/shared-link");
    // The link itself is new; the time that counts is its target's.
    timespec now[2] = {{std::time(nullptr), 0}, {std::time(nullptr), 0}};
    ::utimensat(AT_FDCWD, tree.path("music/link-to-old.mp3").c_str(), now, AT_SYMLINK_NOFOLLOW);

    Recorder r;
    r.finder.ThresholdTicks(ticks_of(kOld + 86400));
    r.finder.SearchFiles(tree.path("music"));
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("music/new.mp3"), tree.path("music/shared-link/linked.ogg")}));
}

TEST(ClsFindFile, PassesNamesThroughByteForByte) {
    TempTree tree;
    const std::string name = "\xff\xfe bad \x01\nline.mp3";
    tree.file(name);
    tree.file("曲/歌.mp3");
    Recorder r;
    r.finder.SearchFiles(tree.root());
    std::sort(r.found.begin(), r.found.end());
    EXPECT_EQ(r.found, (std::vector<std::string>{tree.path("曲/歌.mp3"), tree.path(name)}));
}

TEST(ClsFindFile, WalksTreesDeeperThanPathMax) {
    TempTree tree;
    const std::string component(200, 'd');
    int fd = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string expected = tree.root();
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
    ASSERT_GT(expected.size(), 4096u);

    Recorder r;
    r.finder.SearchFiles(tree.root());
    EXPECT_EQ(r.found, std::vector<std::string>{expected});
    EXPECT_EQ(r.finder.ListCount(), 25);
}

// The threshold is the UTC instant that the date-time names on the local clock.
class LocalZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TZ", "JST-9", 1);  // nine hours east of UTC, no daylight saving
        ::tzset();
    }
    void TearDown() override {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(LocalZone, DateTimeNamesALocalInstantAndReadsBack) {
    ClsFindFile finder;
    const double noon = to_date_time(CivilTime{2024, 3, 25, 12, 0, 0});
    finder.Date_Time(noon);
    // 2024-03-25 12:00 in UTC+9 is 03:00 UTC.
    EXPECT_EQ(finder.ThresholdTicks(), ticks_of(1711335600));
    EXPECT_DOUBLE_EQ(finder.Date_Time(), noon);
}

TEST_F(LocalZone, DateTimeRoundsToTenThousandthsOfADayHalvesToEven) {
    EXPECT_EQ(round_to_ten_thousandths(0.03125), 312);  // 312.5 exactly
    EXPECT_EQ(round_to_ten_thousandths(0.09375), 938);  // 937.5 exactly
    EXPECT_EQ(round_to_ten_thousandths(0.0001499), 1);

    ClsFindFile finder;
    const double day = to_date_time(CivilTime{2024, 3, 25, 0, 0, 0});
    finder.Date_Time(day + 0.03125);  // 00:45:00 local, on the grid as 312/10000 day = 00:44:55.68
    // Local midnight in UTC+9 is 1711292400; 312/10000 day is 2695.68 s.
    EXPECT_EQ(finder.ThresholdTicks(), ticks_of(1711292400 + 2695, 680000000));
    EXPECT_DOUBLE_EQ(finder.Date_Time(), day + 0.0312);
}

}  // namespace
}  // namespace korimba
