#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <ctime>
#include <mutex>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "core/collection/FolderWalker.h"
#include "core/collection/MediaTypes.h"
#include "core/collection/WalkBudget.h"
#include "platform/Directory.h"
#include "TempTree.h"
#ifndef _WIN32
#include "Unprivileged.h"
#endif

namespace korimba {
namespace {

using testing::TempTree;
using Paths = std::vector<std::string>;
using Errors = std::vector<std::pair<std::string, int>>;

constexpr std::int64_t kOld = 315532800;  // 1980-01-01

std::int64_t ticks_of(std::int64_t unix_seconds, long nanoseconds = 0) {
    return unix_seconds * 10000000LL + nanoseconds / 100 + platform::kUnixEpochTicks;
}

struct Walked {
    bool ok = false;
    int root_error = 0;
    Paths found;  // sorted
    Errors errors;
    WalkProgress progress;
};

Walked walk(const std::string& root, unsigned threads = 1, std::int64_t threshold = 0) {
    FolderWalker walker({threshold, threads});
    Walked result;
    result.ok = walker.walk(root);
    result.root_error = walker.root_error();
    walker.take_found(result.found);
    std::sort(result.found.begin(), result.found.end());
    for (auto& e : walker.take_errors()) result.errors.emplace_back(std::move(e.path), e.error);
    result.progress = walker.progress();
    return result;
}

#ifndef _WIN32
// The exit code of `check` run in a forked child; -1 when it did not exit.
int run_in_child(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) ::_exit(check());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Makes `depth` nested folders named `component` below `base` through
// descriptors (the path soon outgrows PATH_MAX), with "<level>.mp3" in each;
// returns the files' paths.
Paths make_deep_tree(const std::string& base, const std::string& component, int depth) {
    Paths files;
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = base;
    for (int level = 0; level < depth && fd >= 0; ++level) {
        ::mkdirat(fd, component.c_str(), 0755);
        const int child = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = child;
        path += "/" + component;
        const std::string name = std::to_string(level) + ".mp3";
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644);
        if (file >= 0) ::close(file);
        files.push_back(path + "/" + name);
    }
    if (fd >= 0) ::close(fd);
    std::sort(files.begin(), files.end());
    return files;
}
#endif

TEST(MediaNames, TheExtensionAfterTheLastDotDecidesWithCaseIgnored) {
    const std::pair<const char*, bool> cases[] = {
        {"a.mp3", true},        {"b.MP3", true},          {"c.Mp3", true},       {".mp3", true},
        {"x..mp3", true},       {"y.aiff", true},         {"z.AIF", true},       {"v.mpv2", true},
        {"w.mp2v", true},       {"r.RM", true},           {"t.au", true},        {"u.mpeg", true},
        {"p.MIDI", true},       {"q.mid", true},          {"Album.mp3.ogg", true},
        {"d.mp3x", false},      {"emp3", false},          {"mp3", false},        {"f.mp3.bak", false},
        {"g.m2ts", false},      {"h.m4a", false},         {"i.flac", false},     {"x.mp3.", false},
        {"j.mp3 ", false},      {"k.aifff", false},       {"l.r", false},        {"m.", false},
        {"n.mpeg4", false},     {"o.MP3.part", false},    {"", false},           {".", false},
        // Only A-Z fold: a byte one case bit away from a digit is another byte.
        {"s.mp\x13", false},    {"s.MP\x13", false},      {"s.m\x11v", false},   {"s.mp\x12v", false},
    };
    TempTree tree;
    Paths expected;
    for (const auto& [name, media] : cases) {
        EXPECT_EQ(is_media_name(name), media) << '"' << name << '"';
        if (*name == '\0' || std::string_view(name) == ".") continue;
        const std::string file = tree.file(name);
        if (media) expected.push_back(file);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walk(tree.root()).found, expected);
}

TEST(MediaNames, AgreeWithTheTableOnEveryExtensionInEveryCase) {
    // The table's test (the name ends in one of the extensions, case ignored)
    // and the walker's (the part after the last dot is one) agree, as no
    // extension holds a second dot.
    std::vector<std::string> names;
    for (const auto& type : kMediaTypes) {
        const std::string ext(type.extension);
        std::string upper = ext, mixed = ext;
        for (std::size_t i = 0; i < ext.size(); ++i) {
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i])));
            if (i % 2 == 1) mixed[i] = upper[i];
        }
        for (const std::string& e : {ext, upper, mixed}) {
            names.push_back("x" + e);
            names.push_back("x" + e + "x");
            names.push_back("x" + e.substr(0, e.size() - 1));
            names.push_back("x" + e.substr(1));
            names.push_back("x" + e + ".");
            names.push_back("x." + e);
        }
    }
    // The slow way: some row's extension ends the name.
    const auto ends_with_an_extension = [](const std::string& name) {
        return std::any_of(kMediaTypes.begin(), kMediaTypes.end(),
                           [&](const MediaType& row) { return ends_with_ending(name, row.extension); });
    };
    for (const auto& name : names) EXPECT_EQ(is_media_name(name), ends_with_an_extension(name)) << '"' << name << '"';
}

TEST(FolderWalker, RunsOnAFloorOfWorkersHoweverFewCpusThereAre) {
    EXPECT_GE(FolderWalker({0, 0}).threads(), kWalkThreadFloor);
    EXPECT_GE(FolderWalker({0, 0}).threads(), platform::usable_cpu_count());
    EXPECT_EQ(FolderWalker({0, 1}).threads(), 1u);
#ifndef _WIN32
    // On one CPU too: each worker waits on one request at a time, and a share
    // answering in a millisecond needs many in flight.
    const int code = run_in_child([] {
        cpu_set_t allowed, one;
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 2;
        int first = 0;
        while (!CPU_ISSET(first, &allowed)) ++first;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) return 2;
        return FolderWalker({0, 0}).threads() >= 16 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
#endif
}

TEST(FolderWalker, FindsAtTheThresholdButNotOneTickEarlier) {
    TempTree tree;
    const std::int64_t when = 1700000000;
    TempTree::set_write_time(tree.file("at.mp3"), when, 500);
    TempTree::set_write_time(tree.file("before.mp3"), when, 400);
    TempTree::set_write_time(tree.file("after.mp3"), when + 1);
    TempTree::set_write_time(tree.file("sub/old.ogg"), kOld);
    for (const unsigned threads : {1u, 4u}) {
        EXPECT_EQ(walk(tree.root(), threads, ticks_of(when, 500)).found,
                  (Paths{tree.path("after.mp3"), tree.path("at.mp3")}));
        // The threshold of 0 takes everything written since 1601.
        EXPECT_EQ(walk(tree.root(), threads).found.size(), 4u);
    }
}

// Files made now, their write times set far to either side of now: by
// arrival they are all new (now), by write only the one dated ahead is.
// Where the file system keeps no birth time the status change stands in,
// which is also now.
TEST(FolderWalker, TheArrivalTimeIsWhenTheFileWasMadeHereNotItsWriteTime) {
    TempTree tree;
    const std::int64_t now = std::time(nullptr);
    constexpr std::int64_t kDay = 86400;
    TempTree::set_write_time(tree.file("kept-dates.mp3"), kOld);
    const auto kept = platform::Folder::stat_path_born(tree.path("kept-dates.mp3"));
    ASSERT_TRUE(kept);
    if (kept->added_ticks == kept->write_ticks)
        GTEST_SKIP() << "this system tells a file's creation time as its last write (Wine on a Unix file system)";
    TempTree::set_write_time(tree.file("sub/dated-ahead.ogg"), now + 30 * kDay);
    const std::string target = tree.file("out/target.mp3");
    TempTree::set_write_time(target, kOld);
    const bool linked = TempTree::can_link();
    if (linked) tree.link(target, "to-target.mp3");
    struct Case {
        const char* what;
        FileTime time;
        std::int64_t threshold;
        Paths found;
    };
    Paths all = {tree.path("kept-dates.mp3"), tree.path("out/target.mp3"), tree.path("sub/dated-ahead.ogg")};
    if (linked) all.push_back(tree.path("to-target.mp3"));
    std::sort(all.begin(), all.end());
    const std::vector<Case> cases = {
        {"written: since yesterday", FileTime::Modified, ticks_of(now - kDay), {tree.path("sub/dated-ahead.ogg")}},
        {"arrived: since yesterday", FileTime::Added, ticks_of(now - kDay), all},
        {"written: from tomorrow", FileTime::Modified, ticks_of(now + kDay), {tree.path("sub/dated-ahead.ogg")}},
        {"arrived: from tomorrow", FileTime::Added, ticks_of(now + kDay), {}},
    };
    for (const auto& c : cases) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            FolderWalker walker({c.threshold, threads, c.time, true});
            ASSERT_TRUE(walker.walk(tree.root()));
            Paths found;
            std::vector<std::int64_t> times;
            walker.take_found(found, &times);
            ASSERT_EQ(times.size(), found.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                // Each time is the one judged, in step with its path.
                EXPECT_GE(times[i], c.threshold) << found[i];
                if (found[i] == tree.path("sub/dated-ahead.ogg") && c.time == FileTime::Modified) {
                    EXPECT_EQ(times[i], ticks_of(now + 30 * kDay)) << found[i];
                }
            }
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, c.found);
        }
    }
}

// Tags are read of the files found and no others, each once, and handed
// out in step with their paths, however many workers read them.
TEST(FolderWalker, TagsAreReadOfTheFilesFoundAloneInStepWithTheirPaths) {
    TempTree tree;
    const std::int64_t mark = 1600000000;
    TempTree::set_write_time(tree.file("new.mp3"), mark + 1);
    TempTree::set_write_time(tree.file("old.mp3"), mark - 1);
    TempTree::set_write_time(tree.file("cover.jpg"), mark + 1);
    for (int i = 0; i < 40; ++i) TempTree::set_write_time(tree.file("d" + std::to_string(i % 7) + "/" + std::to_string(i) + ".ogg"), mark + 1);
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::vector<std::string> read;
        FolderWalker::Settings settings{ticks_of(mark), threads};
        settings.read_tags = [&](const std::string& path) {
            const std::lock_guard lock(mutex);
            read.push_back(path);
            return FileTags{static_cast<int>(path.size()), "artist of " + path, ""};
        };
        FolderWalker walker(settings);
        ASSERT_TRUE(walker.walk(tree.root()));
        Paths found;
        std::vector<FileTags> tags;
        walker.take_found(found, nullptr, &tags);
        ASSERT_EQ(tags.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(tags[i].artist, "artist of " + found[i]);
        std::sort(found.begin(), found.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, found);
        EXPECT_EQ(found.size(), 41u);
        EXPECT_FALSE(std::binary_search(read.begin(), read.end(), tree.path("old.mp3")));
    }
}

// The files of one folder are read on more than one worker: the first read
// waits until a second worker reads too, which a walk that read each
// folder's files on the worker that listed it would never do.
TEST(FolderWalker, OneFoldersFilesAreReadOnSeveralWorkers) {
    TempTree tree;
    for (int i = 0; i < 40; ++i) tree.file(std::to_string(i) + ".mp3");
    std::mutex mutex;
    std::condition_variable joined;
    std::vector<std::thread::id> readers;
    FolderWalker::Settings settings{0, 4};
    settings.read_tags = [&](const std::string& path) {
        std::unique_lock lock(mutex);
        if (std::find(readers.begin(), readers.end(), std::this_thread::get_id()) == readers.end())
            readers.push_back(std::this_thread::get_id());
        joined.notify_all();
        // Bounded only so that a fault fails the test instead of hanging it.
        joined.wait_for(lock, std::chrono::minutes(1), [&] { return readers.size() > 1; });
        return FileTags{1, "", path};
    };
    FolderWalker walker(settings);
    ASSERT_TRUE(walker.walk(tree.root()));
    Paths found;
    std::vector<FileTags> tags;
    walker.take_found(found, nullptr, &tags);
    EXPECT_GT(readers.size(), 1u);
    ASSERT_EQ(found.size(), 40u);
    ASSERT_EQ(tags.size(), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(tags[i].title, found[i]);
}

// A walk stopped while tags are read ends, and hands out only files whose
// tags were read, each with its own.
TEST(FolderWalker, AWalkStoppedWhileTagsAreReadEndsWithEachFileInStep) {
    TempTree tree;
    for (int i = 0; i < 60; ++i) tree.file("d" + std::to_string(i % 3) + "/" + std::to_string(i) + ".ogg");
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        FolderWalker* running = nullptr;
        std::atomic<int> reads{0};
        FolderWalker::Settings settings{0, threads};
        settings.read_tags = [&](const std::string& path) {
            if (++reads == 5) running->stop();
            return FileTags{1, "", path};
        };
        FolderWalker walker(settings);
        running = &walker;
        ASSERT_TRUE(walker.walk(tree.root()));
        Paths found;
        std::vector<FileTags> tags;
        walker.take_found(found, nullptr, &tags);
        ASSERT_EQ(tags.size(), found.size());
        EXPECT_LT(found.size(), 60u);
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(tags[i].title, found[i]);
    }
}

TEST(FileTimes, BeyondTheTickRangeHoldAtItsEnds) {
    constexpr std::int64_t kLargest = INT64_MAX, kSmallest = INT64_MIN;
    // The last second whose start is in the range, and its last tick there.
    constexpr std::int64_t kLastSecond = (kLargest - platform::kUnixEpochTicks) / 10000000;
    constexpr std::int64_t kLastStart = kLastSecond * 10000000 + platform::kUnixEpochTicks;
    const struct {
        std::int64_t seconds, nanoseconds, ticks;
    } cases[] = {
        {0, 0, platform::kUnixEpochTicks},
        {1700000000, 500, ticks_of(1700000000, 500)},
        {-11644473600, 0, 0},  // 1601-01-01
        {922337203685, 0, kLargest},  // would be past the range once the epoch is added
        {kLastSecond, 0, kLastStart},
        {kLastSecond, (kLargest - kLastStart) * 100, kLargest},
        {kLastSecond, 999999999, kLargest},
        {kLastSecond + 1, 0, kLargest},
        {kLargest, 0, kLargest},
        {std::int64_t{1} << 62, 0, kLargest},
        {-(std::int64_t{1} << 62), 0, kSmallest},
        {kSmallest, 999999999, kSmallest},
        {5, -1, ticks_of(5)},                          // nanoseconds outside a second are held within it
        {5, 5000000000, ticks_of(5, 999999999)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ticks_from_unix_time(c.seconds, c.nanoseconds), c.ticks) << c.seconds << " s " << c.nanoseconds;
}

#ifndef _WIN32
TEST(FolderWalker, FilesDatedFarAwayAreFoundOrLeftByTheirSide) {
    // tmpfs keeps any time touch gives it; most disk file systems clamp them.
    char base[] = "/dev/shm/korimba-test-XXXXXX";
    if (::mkdtemp(base) == nullptr) GTEST_SKIP() << "no /dev/shm";
    const std::string root = base;
    const auto dated = [&](const char* name, std::int64_t seconds) {
        const std::string path = root + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) ::close(fd);
        try {
            TempTree::set_write_time(path, seconds);
        } catch (const std::exception&) {
            return false;
        }
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec == seconds;
    };
    const bool kept = dated("future.mp3", std::int64_t{1} << 62) && dated("past.mp3", -(std::int64_t{1} << 62));
    dated("now.mp3", 1700000000);
    Walked result;
    if (kept) result = walk(root, 2, ticks_of(1600000000));
    (void)std::system(("rm -rf '" + root + "'").c_str());
    if (!kept) GTEST_SKIP() << "/dev/shm does not keep such times";
    EXPECT_EQ(result.found, (Paths{root + "/future.mp3", root + "/now.mp3"}));
}
#endif

TEST(FolderWalker, ReportsNamesByteForByteAndWalksFoldersNamedLikeMedia) {
    TempTree tree;
#ifndef _WIN32
    // Bytes that are no UTF-8 and a line break: POSIX names may hold them.
    const std::string odd = "\xff\xfe bad \x01\nline.mp3";
#endif
    const Paths expected = {
        tree.path(".hidden.mp3"),
        tree.path("Album /a.mp3"),   // a folder name ending in a blank
        tree.path("Album.mp3/inside.ogg"),
        tree.path("Disc./b.wav"),    // and one ending in a dot
#ifndef _WIN32
        tree.path(odd),
#endif
        tree.path("曲/歌.mp3"),
    };
    for (const auto& path : expected) tree.file(path.substr(tree.root().size() + 1));
    tree.file("x.mp3.");  // not media: its extension is empty
    tree.file("y.mp3 ");  // nor this: "mp3 "
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    const Walked result = walk(tree.root());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.found, sorted);
    EXPECT_TRUE(result.errors.empty());
    // The root and its five sub-folders; the folder named like media is no file.
    EXPECT_EQ(result.progress.folders, 5u);
    EXPECT_EQ(result.progress.files, expected.size());

    // A root whose own name ends in a blank is taken as it is.
    EXPECT_EQ(walk(tree.path("Album ")).found, Paths{tree.path("Album /a.mp3")});
}

// Deleted files wait in trash folders on every kind of drive, and a Mac
// leaves a "._" companion beside each file it writes: none is a song to list.
TEST(FolderWalker, TrashFoldersAndMacCompanionsAreLeftOut) {
    TempTree tree;
    for (const char* left_out : {".Trashes/501/deleted.mp3", ".Trash-1000/files/gone.mp3", ".Trash/old.ogg",
                                 "$RECYCLE.BIN/S-1-5-21-1/$R1.mp3", "Drive/$Recycle.Bin/x.wav", "RECYCLER/y.mp3",
                                 ".AppleDouble/01.mp3", "Album/._01.mp3", "._top.ogg"})
        tree.file(left_out);
    const Paths kept = {tree.file(".Trash-me/kept.mp3"), tree.file("._folder/in.mp3"), tree.file("Album/01.mp3"),
                        tree.file("Album/x._y.mp3"), tree.file("Trash/t.mp3"), tree.file("top.ogg")};
    auto sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    for (const unsigned threads : {1u, 4u}) EXPECT_EQ(walk(tree.root(), threads).found, sorted);
    // A trash folder given as the root is what the user asked for: it is walked.
    EXPECT_EQ(walk(tree.path(".Trashes")).found, Paths{tree.path(".Trashes/501/deleted.mp3")});
}

#ifndef _WIN32
TEST(FolderWalker, TheRootSlashJoinsAsSlashName) {
    TempTree tree;
    tree.file("a.mp3");
    tree.file("sub/b.ogg");
    tree.link("sub", "to-sub");
    const int code = run_in_child([&] {
        if (::chroot(tree.root().c_str()) != 0 || ::chdir("/") != 0) return 77;
        const Walked result = walk("/", 2);
        return result.found == Paths{"/a.mp3", "/sub/b.ogg"} ? 0 : 1;
    });
    if (code == 77) GTEST_SKIP() << "chroot is not allowed here";
    EXPECT_EQ(code, 0);
}
#endif

TEST(FolderWalker, ARootThatIsNoReadableFolderFails) {
    TempTree tree;
    const std::string file = tree.file("a.mp3");
    const std::pair<std::string, int> cases[] = {
        {tree.path("missing"), ENOENT},
        {tree.path("missing/below"), ENOENT},
        {file, ENOTDIR},
#ifndef _WIN32
        {tree.path(std::string(300, 'x')), ENAMETOOLONG},  // a name longer than any may be
        {tree.path(std::string(5000, 'x')), ENAMETOOLONG},
#endif
    };
    for (const auto& [root, error] : cases) {
        FolderWalker walker({0, 2});
        EXPECT_FALSE(walker.walk(root)) << root.substr(0, 80);
        EXPECT_EQ(walker.root_error(), error) << root.substr(0, 80);
        Paths found;
        walker.take_found(found);
        EXPECT_TRUE(found.empty());
        EXPECT_TRUE(walker.take_errors().empty());
    }
}

#ifndef _WIN32
TEST(FolderWalker, ReportsUnreadableFoldersSortedAndWalksOn) {
    TempTree tree;
    tree.file("open/song.mp3");
    tree.file("open/locked/secret.mp3");
    tree.file("b-locked/secret.mp3");
    tree.file("a/c-locked/deeper/secret.mp3");
    tree.file("a/d.mp3");
    tree.file("shut/x.mp3");
    ::chmod(tree.root().c_str(), 0755);
    for (const char* locked : {"open/locked", "b-locked", "a/c-locked"}) ::chmod(tree.path(locked).c_str(), 0);
    ::chmod(tree.path("shut").c_str(), 0);
    const Paths expected = {tree.path("a/d.mp3"), tree.path("open/song.mp3")};
    const Errors errors = {
        {tree.path("a/c-locked"), EACCES}, {tree.path("b-locked"), EACCES}, {tree.path("open/locked"), EACCES},
        {tree.path("shut"), EACCES},
    };
    // Root reads every folder, so the walks run in a child without that power.
    const int code = testing::run_unprivileged([&] {
        int failures = 0;
        for (const unsigned threads : {1u, 4u}) {
            const Walked result = walk(tree.root(), threads);
            if (!result.ok || result.found != expected || result.errors != errors) ++failures;
            // The root itself unreadable: the walk fails.
            const Walked shut = walk(tree.path("shut"), threads);
            if (shut.ok || shut.root_error != EACCES || !shut.found.empty() || !shut.errors.empty()) ++failures;
        }
        return failures;
    });
    EXPECT_EQ(code, 0);
}
#endif

TEST(FolderWalker, AFolderThatVanishesDuringTheWalkIsNoError) {
    TempTree tree;
    constexpr int kFolders = 200;
    Paths all;
    for (int d = 0; d < kFolders; ++d)
        for (int f = 0; f < 40; ++f) all.push_back(tree.file("lib/" + std::to_string(d) + "/" + std::to_string(f) + ".mp3"));
    std::sort(all.begin(), all.end());
    tree.folder("gone");
    // One worker walks the root's sub-folders from the last listed back;
    // once the root is listed, the first half listed moves out of the tree
    // (one rename each, far quicker than walking a folder), so most of them
    // are gone when the walk gets there.
    Paths order;
    for (const auto& entry : std::filesystem::directory_iterator(tree.path("lib")))
        order.push_back(entry.path().filename().string());
    FolderWalker walker({0, 1});
    std::thread mover([&] {
        while (walker.progress().folders == 0) std::this_thread::yield();
        for (std::size_t i = 0; i < order.size() / 2; ++i)
            std::rename(tree.path("lib/" + order[i]).c_str(), tree.path("gone/" + order[i]).c_str());
    });
    EXPECT_TRUE(walker.walk(tree.path("lib")));
    mover.join();
    Paths found;
    walker.take_found(found);
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(std::includes(all.begin(), all.end(), found.begin(), found.end()));
    const auto errors = walker.take_errors();
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first " << errors.front().path << ": "
                                << errors.front().error;
}

#ifndef _WIN32
TEST(FolderWalker, WalksTreesDeeperThanPathMax) {
    TempTree tree;
    const Paths expected = make_deep_tree(tree.root(), std::string(200, 'd'), 30);
    ASSERT_GT(expected.back().size(), 4096u + 1000u);
    for (const unsigned threads : {1u, 3u}) {
        const Walked result = walk(tree.root(), threads);
        EXPECT_EQ(result.found, expected);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.progress.folders, 31u);
    }
}
#endif

#ifndef _WIN32
TEST(FolderWalker, WalksTreesDeeperThanTheOpenFileLimit) {
    TempTree tree;
    // 300 levels of 40 bytes: far more levels than descriptors, and deeper than PATH_MAX.
    const Paths expected = make_deep_tree(tree.root(), std::string(40, 'n'), 300);
    tree.link(tree.path(""), "loop");  // and a link back up, opened below the root
    ASSERT_GT(expected.back().size(), 2 * 4096u);
    // With 8 workers on 64 descriptors none holds folders open: every folder
    // opens by its path below the root, a piece at a time.
    for (const unsigned threads : {1u, 8u}) {
        const int code = run_in_child([&] {
            const rlimit low{64, 64};
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 2;
            const Walked result = walk(tree.root(), threads);
            return result.ok && result.found == expected && result.errors.empty() ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << threads << " threads";
    }
}
#endif

#ifndef _WIN32
TEST(FolderWalker, AtAnyOpenFileLimitEveryFolderIsWalkedOrTheWalkSaysOnce) {
    TempTree tree;
    Paths expected = make_deep_tree(tree.root(), "deep", 60);
    for (int d = 0; d < 30; ++d) expected.push_back(tree.file("wide/" + std::to_string(d) + "/x.mp3"));
    std::sort(expected.begin(), expected.end());
    // A dozen descriptors to spare beyond those the process has open: too
    // few for eight workers, enough for two (and for a sanitizer's own).
    for (const unsigned threads : {1u, 8u}) {
        const int code = run_in_child([&] {
            const int lowest = ::dup(0);
            if (lowest < 0) return 2;
            ::close(lowest);
            const rlimit low{static_cast<rlim_t>(lowest + 12), static_cast<rlim_t>(lowest + 12)};
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 2;
            const Walked result = walk(tree.root(), threads);
            return result.ok && result.found == expected && result.errors.empty() ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << threads << " threads";
    }
    // None to spare once the root is open: one error, not one per folder.
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime needs descriptors of its own (a pipe to probe memory with).
    GTEST_SKIP() << "no descriptor to spare leaves the sanitizers none";
#endif
    const int code = run_in_child([&] {
        const int lowest = ::dup(0);
        if (lowest < 0) return 2;
        ::close(lowest);
        const rlimit none{static_cast<rlim_t>(lowest + 1), static_cast<rlim_t>(lowest + 1)};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return 2;
        const Walked result = walk(tree.root(), 4);
        if (!result.ok) return 3;
        return result.errors.size() == 1 && result.errors[0].second == EMFILE ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

// The descriptors the process has open besides the standard three, in a child.
int lowest_free_descriptor() {
    const int lowest = ::dup(0);
    if (lowest >= 0) ::close(lowest);
    return lowest;
}

bool limit_open_files(rlim_t limit) {
    const rlimit low{limit, limit};
    return ::setrlimit(RLIMIT_NOFILE, &low) == 0;
}

TEST(FolderWalker, FolderLinksBeyondTheOpenFileLimitAreAllFollowed) {
    // Each link leads out of the root to a folder holding one more link, to
    // a folder with one file: the first link's target is the base of the
    // second link, and so are 1,500 of them at once, more than the limit.
    if (!TempTree::can_link()) GTEST_SKIP() << "links cannot be made here (no privilege, or the system makes none)";
    TempTree tree;
    constexpr int kLinks = 1500;
    tree.folder("walked");
    Paths expected;
    for (int i = 0; i < kLinks; ++i) {
        const std::string n = std::to_string(i);
        tree.file("finals/" + n + "/x.mp3");
        tree.folder("targets/" + n);
        tree.link(tree.path("finals/" + n), "targets/" + n + "/next");
        tree.link(tree.path("targets/" + n), "walked/" + n);
        expected.push_back(tree.path("walked/" + n + "/next/x.mp3"));
    }
    std::sort(expected.begin(), expected.end());
    struct Case {
        int spare;  // descriptors beyond those the process has open; 0: the limit alone
        rlim_t limit;
    };
    for (const Case& c : {Case{16, 0}, Case{60, 0}, Case{0, 256}, Case{0, 1024}}) {
        for (const unsigned threads : {1u, 8u}) {
            const int code = run_in_child([&] {
                const int lowest = lowest_free_descriptor();
                if (lowest < 0) return 2;
                if (!limit_open_files(c.spare != 0 ? static_cast<rlim_t>(lowest + c.spare) : c.limit)) return 2;
                const Walked result = walk(tree.path("walked"), threads);
                if (!result.ok) return 3;
                if (!result.errors.empty()) return 4;
                return result.found == expected ? 0 : 1;
            });
            EXPECT_EQ(code, 0) << "limit " << c.limit << ", " << c.spare << " spare, " << threads << " threads";
        }
    }
}

TEST(FolderWalker, TheWorkersFollowTheOpenFileLimit) {
    // A wide tree, so that every worker the walk may run starts at once.
    TempTree tree;
    for (int d = 0; d < 40; ++d) tree.file("wide/" + std::to_string(d) + "/x.mp3");
    struct Case {
        rlim_t limit;
        unsigned workers;  // of 32 asked for
    };
    // Each worker needs a handful of descriptors besides those it holds;
    // half the limit is the walk's.
    for (const Case& c : {Case{64, 4}, Case{128, 9}, Case{256, 18}, Case{1024, 32}, Case{4096, 32}}) {
        const int code = run_in_child([&] {
            if (!limit_open_files(c.limit)) return 2;
            FolderWalker walker({0, 32});
            if (!walker.walk(tree.root())) return 3;
            Paths found;
            walker.take_found(found);
            if (found.size() != 40) return 4;
            return static_cast<int>(walker.workers_started()) + 10;
        });
        EXPECT_EQ(code, static_cast<int>(c.workers) + 10) << "limit " << c.limit;
    }
    // Whatever the limit, all that the walk may hold stays within its half.
    for (std::size_t limit = 32; limit <= 70000; limit = limit * 5 / 4) {
        for (const std::size_t most : {1u, 4u, 32u}) {
            const auto budget = walk::DescriptorBudget::for_limit(limit, most);
            EXPECT_LE(budget.total(), limit / 2) << limit << ", " << most;
            EXPECT_GE(budget.workers, 1u);
            EXPECT_LE(budget.workers, most);
            EXPECT_GE(budget.held, 1u);
            EXPECT_GE(budget.bases, 1u);
        }
    }
}

TEST(FolderWalker, WorkersBeyondTheCpusStartWhenFoldersAreSlowAndNotWhenFast) {
    TempTree tree;
    for (int d = 0; d < 20; ++d)
        for (int e = 0; e < 10; ++e) tree.file("s/" + std::to_string(d) + "/" + std::to_string(e) + "/x.mp3");
    struct Case {
        std::chrono::nanoseconds folder_time;
        bool all_start;
    };
    using std::chrono::microseconds;
    for (const Case& c : {Case{microseconds(30), false}, Case{microseconds(999), false},
                          Case{microseconds(1000), true}, Case{microseconds(20000), true}}) {
        // On one CPU four start at once; the floor's others wait for slow storage.
        const int code = run_in_child([&] {
            cpu_set_t allowed, one;
            if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 2;
            int first = 0;
            while (!CPU_ISSET(first, &allowed)) ++first;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            if (::sched_setaffinity(0, sizeof one, &one) != 0 || !limit_open_files(4096)) return 2;
            FolderWalker walker({0, 0});
            walker.time_folders_by([&](const std::string&) { return c.folder_time; });
            if (!walker.walk(tree.root())) return 3;
            Paths found;
            walker.take_found(found);
            if (found.size() != 200) return 4;
            return static_cast<int>(walker.workers_started()) + 10;
        });
        EXPECT_EQ(code, (c.all_start ? static_cast<int>(kWalkThreadFloor) : 4) + 10)
            << c.folder_time.count() << " ns a folder";
    }
}

// Bind-mounts the folder `a` (a path below the root) `depth` levels below
// itself, in a mount namespace of the child's own, and walks the root; 77
// where no namespace is to be had.
int walk_a_folder_mounted_below_itself(const TempTree& tree, const std::string& a, int depth, unsigned threads) {
    std::string inside = a;
    for (int level = 0; level < depth; ++level) inside += "/x";
    return run_in_child([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(tree.path(a).c_str(), tree.path(inside).c_str(), nullptr, MS_BIND, nullptr) != 0)
            return 77;
        FolderWalker walker({0, threads});
        if (!walker.walk(tree.root())) return 2;
        Paths found;
        walker.take_found(found);
        std::sort(found.begin(), found.end());
        Paths expected;
        std::string level = a;
        for (int at = 0; at < depth; ++at, level += "/x") expected.push_back(tree.path(level + "/f.mp3"));
        std::sort(expected.begin(), expected.end());
        if (found != expected) return 3;  // listed twice, or not at all
        const auto errors = walker.take_errors();
        if (errors.size() != 1 || errors[0].path != tree.path(inside) || !errors[0].cycle || errors[0].error != ELOOP)
            return 4;
        return 0;
    });
}

TEST(FolderWalker, AFolderMountedBelowItselfIsCaughtAtAnyDepth) {
    struct Case {
        int above;  // levels between the root and the folder
        int depth;  // levels between the folder and its mount below itself
    };
    for (const Case& c : {Case{0, 1}, Case{0, 5}, Case{0, 63}, Case{0, 64}, Case{0, 65}, Case{0, 70}, Case{0, 129},
                          Case{0, 300}, Case{3, 2}, Case{15, 1}, Case{16, 1}, Case{17, 3}, Case{40, 70}}) {
        TempTree tree;
        std::string a = "a";
        for (int at = 0; at < c.above; ++at) a += "/up";
        std::string level = a;
        for (int at = 0; at < c.depth; ++at, level += "/x") tree.file(level + "/f.mp3");
        tree.folder(level);
        for (const unsigned threads : {1u, 4u}) {
            const int code = walk_a_folder_mounted_below_itself(tree, a, c.depth, threads);
            if (code == 77) GTEST_SKIP() << "no mount namespace to be had here";
            EXPECT_EQ(code, 0) << c.above << " levels down, mounted " << c.depth << " below, " << threads << " threads";
        }
    }
}

TEST(FolderWalker, AFolderThatIsOneOfItsHoldersIsToldOnceAndNotEntered) {
    // A bind mount shows a folder inside itself, as some FUSE file systems do.
    TempTree tree;
    tree.file("a/1.mp3");
    tree.file("a/b/2.mp3");
    tree.folder("a/b/c");
    tree.file("d/3.mp3");
    for (const unsigned threads : {1u, 4u}) {
        const int code = run_in_child([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(tree.path("a").c_str(), tree.path("a/b/c").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(tree.root().c_str(), tree.path("d").c_str(), nullptr, MS_BIND, nullptr) != 0)
                return 77;
            FolderWalker walker({0, threads});
            if (!walker.walk(tree.root())) return 2;
            Paths found;
            walker.take_found(found);
            std::sort(found.begin(), found.end());
            if (found != Paths{tree.path("a/1.mp3"), tree.path("a/b/2.mp3")}) return 3;
            const auto errors = walker.take_errors();
            // "d" is the root itself now; "a/b/c" is "a".
            if (errors.size() != 2 || errors[0].path != tree.path("a/b/c") || errors[1].path != tree.path("d")) return 4;
            for (const auto& e : errors)
                if (!e.cycle || e.error != ELOOP) return 5;
            return 0;
        });
        if (code == 77) GTEST_SKIP() << "no mount namespace to be had here";
        EXPECT_EQ(code, 0) << threads << " threads";
    }
}

// On a file system that keeps no birth time (ramfs) the status change stands
// in for the arrival: a file made now with its write time set far back has
// arrived now all the same, and its time is that change.
TEST(FolderWalker, WithoutABirthTimeTheStatusChangeIsTheArrival) {
    TempTree tree;
    const std::string mounted = tree.folder("ramfs");
    const std::int64_t now = std::time(nullptr);
    constexpr std::int64_t kDay = 86400;
    const int code = run_in_child([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mounted.c_str(), "ramfs", 0, nullptr) != 0)
            return 77;
        const std::string file = mounted + "/copied.mp3";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return 2;
        ::close(fd);
        TempTree::set_write_time(file, kOld);
        struct statx sx {};
        if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return 3;
        if ((sx.stx_mask & STATX_BTIME) != 0) return 78;  // this ramfs keeps one after all
        const std::int64_t changed = ticks_of(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
        struct Case {
            FileTime time;
            std::int64_t threshold;
            bool found;
            std::int64_t at;
        };
        for (const Case& c : {Case{FileTime::Added, ticks_of(now - kDay), true, changed},
                              Case{FileTime::Added, ticks_of(now + kDay), false, 0},
                              Case{FileTime::Modified, ticks_of(now - kDay), false, 0}}) {
            FolderWalker walker({c.threshold, 2, c.time, true});
            if (!walker.walk(mounted)) return 4;
            Paths found;
            std::vector<std::int64_t> times;
            walker.take_found(found, &times);
            if (found != (c.found ? Paths{file} : Paths{})) return 5;
            if (c.found && times != std::vector<std::int64_t>{c.at}) return 6;
        }
        return 0;
    });
    if (code == 77) GTEST_SKIP() << "no mount namespace or ramfs to be had here";
    if (code == 78) GTEST_SKIP() << "ramfs keeps a birth time on this kernel";
    EXPECT_EQ(code, 0) << "2: no file made, 3: no statx, 4: no walk, 5: found wrong, 6: the wrong time";
}

// Two processes swap folders for links (to the root, to the folder above it)
// and back while walks run on all CPUs: no walk may follow such a link as if
// it were the folder, so every path found is one of the real tree's.
TEST(FolderWalker, FoldersSwappedForLinksWhileWalkingNeverLeadOutOfTheTree) {
    TempTree tree;
    const std::string root = tree.folder("root");
    Paths real;
    constexpr int kFolders = 24;
    for (int d = 0; d < kFolders; ++d)
        for (int s = 0; s < 3; ++s) real.push_back(tree.file("root/d" + std::to_string(d) + "/s" + std::to_string(s) + "/a.mp3"));
    tree.file("outside.mp3");
    std::sort(real.begin(), real.end());
    std::atomic<bool> done{false};
    const auto churn = [&](int first, const std::string& target) {
        return std::thread([&, first, target] {
            for (unsigned round = 0; !done.load(); ++round) {
                const std::string name = tree.path("root/d" + std::to_string(first + 2 * (round % (kFolders / 2))));
                const std::string aside = name + ".aside";
                if (std::rename(name.c_str(), aside.c_str()) != 0) continue;
                (void)::symlink(target.c_str(), name.c_str());
                std::this_thread::yield();
                (void)::unlink(name.c_str());
                (void)std::rename(aside.c_str(), name.c_str());
            }
        });
    };
    std::thread to_root = churn(0, root), to_above = churn(1, tree.root());
    int outside = 0, walks = 0;
    std::string first_outside;
    for (; walks < 60; ++walks) {
        const Walked result = walk(root, 0);
        for (const auto& path : result.found) {
            // A file may be missed while its folder is aside; none may come from elsewhere.
            if (std::binary_search(real.begin(), real.end(), path)) continue;
            if (path.find(".aside/") != std::string::npos) continue;  // a folder listed while it was aside
            if (++outside == 1) first_outside = path;
        }
    }
    done = true;
    to_root.join();
    to_above.join();
    EXPECT_EQ(outside, 0) << "the first: " << first_outside;
}
#endif

TEST(FolderWalker, StopEndsTheWalkAndEveryLaterOne) {
    TempTree tree;
    Paths all;
    for (int a = 0; a < 30; ++a)
        for (int b = 0; b < 20; ++b) all.push_back(tree.file(std::to_string(a) + "/" + std::to_string(b) + "/x.mp3"));
    std::sort(all.begin(), all.end());

    for (const unsigned threads : {1u, 8u}) {
        // Stopped before it starts: nothing is listed.
        FolderWalker before({0, threads});
        before.stop();
        EXPECT_TRUE(before.stopped());
        EXPECT_TRUE(before.walk(tree.root()));
        Paths found;
        before.take_found(found);
        EXPECT_TRUE(found.empty());
        EXPECT_EQ(before.progress().folders, 0u);

        // Stopped from another thread once it is under way: the walk ends
        // with what it has, and no worker is left waiting.
        FolderWalker during({0, threads});
        std::thread stopper([&] {
            while (during.progress().folders == 0) std::this_thread::yield();
            during.stop();
        });
        EXPECT_TRUE(during.walk(tree.root()));
        stopper.join();
        EXPECT_TRUE(during.stopped());
        during.take_found(found);
        std::sort(found.begin(), found.end());
        EXPECT_TRUE(std::includes(all.begin(), all.end(), found.begin(), found.end()));
        const std::size_t folders = during.progress().folders;
        EXPECT_TRUE(during.walk(tree.root()));
        EXPECT_EQ(during.progress().folders, folders);
    }
}

TEST(FolderWalker, TakeFoundWhileWalkingLosesAndRepeatsNothing) {
    TempTree tree;
    Paths all;
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 8; ++b) all.push_back(tree.file(std::to_string(a) + "/" + std::to_string(b) + ".ogg"));
    std::sort(all.begin(), all.end());
    FolderWalker walker({0, 8});
    Paths taken;
    std::atomic<bool> over{false};
    std::thread taker([&] {
        while (!over.load()) walker.take_found(taken);
    });
    EXPECT_TRUE(walker.walk(tree.root()));
    over = true;
    taker.join();
    walker.take_found(taken);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, all);
    EXPECT_EQ(walker.progress().files, all.size());
    EXPECT_EQ(walker.progress().folders, 51u);
}

TEST(FolderWalker, FileLinksCountByTheirTargetAndBrokenLinksAreSkipped) {
    if (!TempTree::can_link()) GTEST_SKIP() << "links cannot be made here (no privilege, or the system makes none)";
    TempTree tree;
    const std::int64_t mark = 1600000000;
    const std::string old_target = tree.file("out/old.mp3");
    const std::string new_target = tree.file("out/new.mp3");
    TempTree::set_write_time(old_target, mark - 86400);
    TempTree::set_write_time(new_target, mark + 86400);
    tree.folder("lib");
    tree.link(old_target, "lib/to-old.mp3");
    tree.link(new_target, "lib/to-new.mp3");
    tree.link("../out/new.mp3", "lib/relative.ogg");
    tree.link(new_target, "lib/not-media.txt");
    tree.link(tree.path("out/nowhere.mp3"), "lib/broken.mp3");
    tree.link("self.mp3", "lib/self.mp3");  // a link to itself
    // The links' own times lie on the other side of the mark.
    TempTree::set_write_time(tree.path("lib/to-old.mp3"), mark + 86400);
    TempTree::set_write_time(tree.path("lib/to-new.mp3"), mark - 86400);
    TempTree::set_write_time(tree.path("lib/relative.ogg"), mark - 86400);
    const Walked result = walk(tree.path("lib"), 1, ticks_of(mark));
    EXPECT_EQ(result.found, (Paths{tree.path("lib/relative.ogg"), tree.path("lib/to-new.mp3")}));
    EXPECT_TRUE(result.errors.empty());
}

#ifndef _WIN32
TEST(FolderWalker, SpecialFilesAreNeverEntriesAndNeverOpened) {
    TempTree tree;
    tree.file("lib/song.mp3");
    ASSERT_EQ(::mkfifo(tree.path("lib/pipe.mp3").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = tree.path("lib/socket.mp3");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    tree.link(tree.path("lib/pipe.mp3"), "lib/to-pipe.mp3");
    tree.link(tree.path("lib/pipe.mp3"), "lib/to-pipe-folder");
    // A walk that opened the FIFO would wait for a writer forever.
    for (const unsigned threads : {1u, 2u}) {
        const Walked result = walk(tree.path("lib"), threads);
        EXPECT_EQ(result.found, Paths{tree.path("lib/song.mp3")});
        EXPECT_TRUE(result.errors.empty());
    }
    ::close(sock);
}
#endif

#ifndef _WIN32
TEST(FolderWalker, DevicesAreNeverEntries) {
    TempTree tree;
    tree.file("song.mp3");
    if (::mknod(tree.path("null.mp3").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here";
    tree.link(tree.path("null.mp3"), "to-null.mp3");
    EXPECT_EQ(walk(tree.root()).found, Paths{tree.path("song.mp3")});
}
#endif

TEST(FolderWalker, ALinkToARealFolderAddsNothing) {
    if (!TempTree::can_link()) GTEST_SKIP() << "links cannot be made here (no privilege, or the system makes none)";
    TempTree tree;
    tree.file("lib/a/1.mp3");
    tree.file("lib/a/b/2.mp3");
    tree.link(tree.path("lib/a"), "lib/0-alias");  // sorts before the real path
    tree.link("..", "lib/a/b/up");                  // relative, and back up the tree
    tree.folder("lib/z");
    tree.link(tree.path("lib/a/b"), "lib/z/deep-alias");
    for (const unsigned threads : {1u, 4u}) {
        const Walked result = walk(tree.path("lib"), threads);
        EXPECT_EQ(result.found, (Paths{tree.path("lib/a/1.mp3"), tree.path("lib/a/b/2.mp3")}));
        EXPECT_EQ(result.progress.folders, 4u);  // lib, a, b, z
    }
}

TEST(FolderWalker, LinksToTheRootOrAnythingAboveItAddNothing) {
    if (!TempTree::can_link()) GTEST_SKIP() << "links cannot be made here (no privilege, or the system makes none)";
    TempTree tree;
    tree.file("outside.mp3");
    tree.file("lib/music/in.mp3");
    tree.file("p/side.mp3");
    tree.link("/", "lib/music/slash");
    tree.link(tree.root(), "lib/music/grandparent");
    tree.link("..", "lib/music/parent");
    tree.link(tree.path("lib/music"), "lib/music/self");
    tree.link(".", "lib/music/dot");
    tree.link(tree.path("p"), "lib/music/to-p");
    tree.link(tree.path("lib"), "p/link");
    // Given as "p/link/music", the root is held by "p" as well as by "lib".
    const std::pair<std::string, Paths> cases[] = {
        {"lib/music", {tree.path("lib/music/in.mp3"), tree.path("lib/music/to-p/side.mp3")}},
        {"p/link/music", {tree.path("p/link/music/in.mp3")}},
    };
    for (const auto& [root, expected] : cases) {
        const Walked result = walk(tree.path(root), 4);
        EXPECT_EQ(result.found, expected) << root;
        EXPECT_TRUE(result.errors.empty()) << root;
    }
}

TEST(FolderWalker, AFolderLinkedTwiceIsWalkedOnceUnderTheFirstLinkInPathOrder) {
    if (!TempTree::can_link()) GTEST_SKIP() << "links cannot be made here (no privilege, or the system makes none)";
    TempTree tree;
    tree.file("out/x/1.mp3");
    tree.file("far/y/2.mp3");
    tree.file("far/y/sub/3.mp3");
    tree.folder("lib/m");
    tree.link(tree.path("out/x"), "lib/m/x-b");
    tree.link(tree.path("out/x"), "lib/m/x-a");
    tree.link(tree.path("out/x"), "lib/m-x-2");
    tree.link(tree.path("out/x"), "lib/m-x");  // before "m-x-2" and "m/x-a"; "out/x" is also "z/x"
    tree.link(tree.path("out"), "lib/z");
    // Found below a followed link, "z/a" waits for the next round, by when
    // the link "zz" has taken its target, although "z/a" < "zz".
    tree.link(tree.path("far/y"), "out/a");
    tree.link(tree.path("far/y"), "lib/zz");
    for (const unsigned threads : {1u, 4u}) {
        const Walked result = walk(tree.path("lib"), threads);
        EXPECT_EQ(result.found, (Paths{tree.path("lib/m-x/1.mp3"), tree.path("lib/zz/2.mp3"),
                                       tree.path("lib/zz/sub/3.mp3")}));
        EXPECT_TRUE(result.errors.empty());
    }
}

TEST(FolderWalker, ALadderOfDoubleLinksFindsEachFileOnce) {
    // Rung i holds i.mp3 and two links to rung i + 1: a walk that followed
    // both would meet the last rung 2^44 times. The paths pass 44 links,
    // more than one lookup follows, so they open a component at a time.
    if (!TempTree::can_link()) GTEST_SKIP() << "links cannot be made here (no privilege, or the system makes none)";
    constexpr int kRungs = 45;
    const std::string separator(1, TempTree::kSeparator);
    TempTree tree;
    Paths expected;
    std::string via = tree.path("lib/0");
    for (int i = 0; i < kRungs; ++i) {
        const std::string rung = i == 0 ? "lib/0" : "out/" + std::to_string(i);
        tree.file(rung + "/" + std::to_string(i) + ".mp3");
        expected.push_back(via + separator + std::to_string(i) + ".mp3");
        if (i + 1 < kRungs) {
            const std::string next = tree.path("out/" + std::to_string(i + 1));
            tree.link(next, rung + "/a");
            tree.link(next, rung + "/b");
            via += separator + "a";
        }
    }
    std::sort(expected.begin(), expected.end());
    for (const unsigned threads : {1u, 4u}) {
        const Walked result = walk(tree.path("lib"), threads);
        EXPECT_EQ(result.found, expected);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.progress.folders, static_cast<std::size_t>(kRungs + 1));
    }
}

TEST(FolderWalker, OneThreadAndEightFindTheSameFiles) {
    // Where no links can be made, the real tree alone is compared.
    const bool links = TempTree::can_link();
    TempTree tree;
    for (int artist = 0; artist < 12; ++artist)
        for (int album = 0; album < 4; ++album)
            for (int track = 0; track < 6; ++track)
                tree.file("lib/" + std::to_string(artist) + "/" + std::to_string(album) + "/" +
                          std::to_string(track) + (track % 3 == 0 ? ".MP3" : track % 3 == 1 ? ".ogg" : ".flac"));
    for (int i = 0; i < 20; ++i) {
        tree.file("out/" + std::to_string(i) + "/t.wav");
        tree.file("out/" + std::to_string(i) + "/inner/u.avi");
        if (!links) continue;
        // Links to outside folders, to folders inside, between them, and back up.
        tree.link(tree.path("out/" + std::to_string(i)), "lib/" + std::to_string(i % 12) + "/link" + std::to_string(i));
        tree.link(tree.path("out/" + std::to_string((i + 1) % 20)), "out/" + std::to_string(i) + "/next");
        tree.link(tree.path("lib/" + std::to_string(i % 12) + "/1"), "out/" + std::to_string(i) + "/back");
        tree.link(tree.path("out/" + std::to_string(i) + "/inner"), "lib/" + std::to_string((i + 5) % 12) + "/0/in" +
                                                                         std::to_string(i));
        tree.link(tree.path("out/" + std::to_string(i) + "/t.wav"),
                  "lib/" + std::to_string(i % 12) + "/2/t" + std::to_string(i) + ".mp3");
    }
    if (links) tree.link(tree.path("lib"), "lib/3/lib");
    const Walked one = walk(tree.path("lib"), 1);
    if (links)
        ASSERT_GT(one.found.size(), 12u * 4 * 4);
    else
        ASSERT_EQ(one.found.size(), 12u * 4 * 4);  // the .MP3 and .ogg tracks
    for (int run = 0; run < 3; ++run) {
        const Walked eight = walk(tree.path("lib"), 8);
        EXPECT_EQ(eight.found, one.found);
        EXPECT_EQ(eight.progress.folders, one.progress.folders);
        EXPECT_EQ(eight.errors, one.errors);
    }
    // Each outside folder was walked once, under one of the links to it.
    const auto named = [&](const std::string& name) {
        return std::count_if(one.found.begin(), one.found.end(), [&](const std::string& path) {
            return path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
        });
    };
    const std::string separator(1, TempTree::kSeparator);
    EXPECT_EQ(named(separator + "t.wav"), links ? 20 : 0);
    EXPECT_EQ(named(separator + "u.avi"), links ? 20 : 0);
    EXPECT_TRUE(one.errors.empty());
}

#ifdef _WIN32
// A drive's root is the folder the names join to without a second "\".
TEST(FolderWalker, TheRootOfADriveJoinsAsDriveAndName) {
    TempTree tree;
    tree.file("a.mp3");
    tree.file("sub/b.ogg");
    // A free drive letter, mapped to the tree for this test.
    const DWORD used = ::GetLogicalDrives();
    wchar_t letter = 0;
    for (wchar_t c = L'Z'; c >= L'K' && letter == 0; --c)
        if ((used & (1u << (c - L'A'))) == 0) letter = c;
    if (letter == 0) GTEST_SKIP() << "no free drive letter";
    const wchar_t drive[] = {letter, L':', 0};
    const std::wstring target = testing::temp_tree_detail::wide(tree.root());
    if (!::DefineDosDeviceW(0, drive, target.c_str())) GTEST_SKIP() << "drive letters cannot be mapped here";
    const std::string root = std::string(1, static_cast<char>(letter)) + ":\\";
    if (::GetFileAttributesW(testing::temp_tree_detail::wide(root + "a.mp3").c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive, target.c_str());
        GTEST_SKIP() << "a mapped drive letter does not reach its folder here";
    }
    for (const unsigned threads : {1u, 2u}) {
        const Walked result = walk(root, threads);
        EXPECT_TRUE(result.ok) << threads << " threads";
        EXPECT_EQ(result.found, (Paths{root + "a.mp3", root + "sub\\b.ogg"})) << threads << " threads";
    }
    ::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive, target.c_str());
}

// Past 260 characters a path opens only in its "\\?\" form.
TEST(FolderWalker, WalksPathsLongerThanTheOldLimit) {
    TempTree tree;
    Paths expected;
    std::string relative;
    for (int level = 0; level < 12; ++level) {
        relative += (level == 0 ? "" : "/") + std::string(40, static_cast<char>('a' + level));
        expected.push_back(tree.file(relative + "/" + std::to_string(level) + ".mp3"));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_GT(expected.back().size(), 400u);
    for (const unsigned threads : {1u, 3u}) {
        const Walked result = walk(tree.root(), threads);
        EXPECT_EQ(result.found, expected);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.progress.folders, 13u);
    }
}

// Only the folder bit counts: hidden, system and read-only files are found.
TEST(FolderWalker, HiddenAndSystemFilesAreFoundLikeOthers) {
    TempTree tree;
    const Paths expected = {tree.file("hidden.mp3"), tree.file("plain.mp3"), tree.file("readonly.mp3"),
                            tree.file("system.mp3")};
    const std::pair<const char*, DWORD> marks[] = {{"hidden.mp3", FILE_ATTRIBUTE_HIDDEN},
                                                   {"system.mp3", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
                                                   {"readonly.mp3", FILE_ATTRIBUTE_READONLY}};
    for (const auto& [name, attributes] : marks)
        ASSERT_TRUE(::SetFileAttributesW(testing::temp_tree_detail::long_form(tree.path(name)).c_str(), attributes));
    tree.file("hidden folder/in.ogg");
    ASSERT_TRUE(::SetFileAttributesW(testing::temp_tree_detail::long_form(tree.path("hidden folder")).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    Paths all = expected;
    all.push_back(tree.path("hidden folder/in.ogg"));
    std::sort(all.begin(), all.end());
    for (const unsigned threads : {1u, 2u}) EXPECT_EQ(walk(tree.root(), threads).found, all);
}
#endif

}  // namespace
}  // namespace korimba
