/*
 * Checks the path and text rules that the output step is built on, without a session: which path
 * an output goes to in a given program state, which endings make a playlist, how the UTF-8 and
 * HTML files are named after it, and how a list becomes playlist text. The path rules are tables
 * of inputs and expected results that print the input on a failure. The checks for existing and
 * locked files work on real files in a temporary tree.
 */
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "HeldFile.h"
#else
#include "ChildLock.h"
#endif
#include "FileBytes.h"
#include "TempTree.h"
#include "core/output/OutputPath.h"
#include "core/output/OutputWriter.h"
#include "core/output/PlaylistText.h"

namespace korimba {
namespace {

using testing::TempTree;

TEST(OutputPath, FollowsTheStateOfTheMoment) {
    struct Case {
        bool use_save_path;
        bool browsed;
        const char* expected;
    };
    // The second row shows that browsed counts only together with use_save_path: a browse without
    // the tick still gives the default file.
    const Case cases[] = {
        {false, false, "default"}, {false, true, "default"}, {true, false, "saved"}, {true, true, "chosen"},
    };
    for (const auto& c : cases) {
        ProgramState s;
        s.default_file = "default";
        s.save_path = "saved";
        s.chosen_file = "chosen";
        s.use_save_path = c.use_save_path;
        s.browsed = c.browsed;
        EXPECT_EQ(output_path(s), c.expected) << c.use_save_path << "/" << c.browsed;
    }
    ProgramState cancelled;  // a browse cancelled before any choice
    cancelled.use_save_path = true;
    cancelled.browsed = true;
    // An empty result means that there is no path at all; the output step answers it by asking for
    // a save location.
    EXPECT_EQ(output_path(cancelled), "");
}

TEST(OutputPath, APlaylistEndsInM3uInAnyCase) {
    // A bare ".m3u" counts though no name stands before it, while "m3u" lacks the dot. The
    // trailing space and the 9 show that the ending must be the very last characters.
    const std::pair<const char*, bool> cases[] = {
        {"/x/list.m3u", true}, {"/x/list.M3U", true}, {"/x/list.m3U", true}, {".m3u", true},
        {"m3u", false},        {"/x/list.m3u8", true}, {"/x/list.M3U8", true}, {"/x/list.m3u ", false},
        {"/x/list.m3u9", false}, {"", false},
    };
    for (const auto& [path, ending] : cases) EXPECT_EQ(has_playlist_ending(path), ending) << path;
}

TEST(OutputPath, TheUtf8PlaylistEndsInM3u8AndGoesBesideTheM3u) {
    const std::pair<const char*, bool> endings[] = {
        {"/x/list.m3u8", true}, {"/x/list.M3u8", true}, {"/x/list.m3u", false}, {"/x/list.m3u8.txt", false},
    };
    for (const auto& [path, ending] : endings) EXPECT_EQ(has_utf8_playlist_ending(path), ending) << path;
    // A final .m3u in any case gives way to a lower-case .m3u8, so LIST.M3U becomes LIST.m3u8.
    // Another ending, or none, stays and gets .m3u8 appended.
    const std::pair<const char*, const char*> beside[] = {
        {"/x/Favorites.m3u", "/x/Favorites.m3u8"}, {R"(C:\x\LIST.M3U)", R"(C:\x\LIST.m3u8)"},
        {"/x/list", "/x/list.m3u8"},               {"/x/list.txt", "/x/list.txt.m3u8"},
    };
    for (const auto& [path, utf8] : beside) EXPECT_EQ(utf8_playlist_path(path), utf8) << path;
}

TEST(OutputPath, HtmlPathReplacesAFinalM3uInAnyCaseElseAppends) {
    // At most one ending comes off: a.m3u.m3u gives a.m3u.htm. A path that ends in .htm or .html
    // in any case comes back unchanged, but .htmx is no page ending and gets .htm appended.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/list.m3u", "/x/list.htm"}, {"/x/list.M3U", "/x/list.htm"}, {"/x/list.M3u", "/x/list.htm"},
        {"/x/list", "/x/list.htm"},     {"/x/list.txt", "/x/list.txt.htm"}, {"/x/a.m3u.m3u", "/x/a.m3u.htm"},
        {".m3u", ".htm"},               {"m3u", "m3u.htm"},                {"", ".htm"},
        {R"(C:\x\list.m3u)", R"(C:\x\list.htm)"}, {"/x/list.htm", "/x/list.htm"}, {"/x/list.HTML", "/x/list.HTML"},
        {"/x/list.Htm", "/x/list.Htm"}, {"/x/list.htmx", "/x/list.htmx.htm"}, {"/x/list.m3u.html", "/x/list.m3u.html"},
        {"/x/list.m3u8", "/x/list.htm"}, {"/x/list.M3U8", "/x/list.htm"}, {"/x/list.m3u8.m3u", "/x/list.m3u8.htm"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(html_path(in), out) << in;
}

TEST(FileExists, NamesOnlyTheOneOrdinaryFileTakenLiterally) {
    TempTree tree;
    const auto file = tree.file("list.m3u");
    tree.folder("folder.m3u");
    std::vector<std::pair<std::string, bool>> cases = {
        {file, true},
        {tree.path("list?.m3u"), false}, {tree.path("*"), false},  // wildcards are ordinary characters
        {tree.path("folder.m3u"), false}, {tree.path("missing.m3u"), false},
        {"", false},
    };
    if (TempTree::can_link()) {
        tree.link(file, "link.m3u");
        tree.link(tree.path("nowhere.m3u"), "broken.m3u");
        cases.push_back({tree.path("link.m3u"), true});  // links are followed
        cases.push_back({tree.path("broken.m3u"), false});
    }
    for (const auto& [path, exists] : cases) EXPECT_EQ(file_exists(path), exists) << path;
    // The folder is really there, so the false above comes from its kind and not from a failed
    // set-up.
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("folder.m3u")));
}

// On POSIX a lock that another process holds; on Windows a handle opened without sharing.
TEST(IsInUse, OnlyWhileAnotherProcessHoldsALockOnAnExistingFile) {
    TempTree tree;
    const auto path = tree.file("list.m3u");
    EXPECT_FALSE(is_in_use(path));
    EXPECT_FALSE(is_in_use(tree.path("missing.m3u")));
    EXPECT_FALSE(is_in_use(tree.folder("folder.m3u")));
#ifdef _WIN32
    testing::HeldFile lock(path);
#else
    // Even a read lock counts as in use. Another process has to hold it, because fcntl locks do
    // not conflict within the process that owns them.
    testing::ChildLock lock(path, testing::ChildLock::Kind::FcntlRead);
#endif
    EXPECT_TRUE(is_in_use(path));
    lock.release();
    EXPECT_FALSE(is_in_use(path));
}

TEST(PlaylistText, EachEntryEndsInCrLfAndTheFileInOneMore) {
    const ListText two = list_text({R"(C:\Music\a.mp3)", R"(C:\Music\b.wav)"});
    EXPECT_EQ(two.text, "C:\\Music\\a.mp3\r\nC:\\Music\\b.wav\r\n");
    EXPECT_EQ(playlist_text(two.text), "C:\\Music\\a.mp3\r\nC:\\Music\\b.wav\r\n\r\n");
    EXPECT_EQ(playlist_text(list_text({}).text), "\r\n");
}

TEST(PlaylistText, EntriesWithALineBreakAreLeftOutAndCounted) {
    // "/d\r\n.mp3" counts once though it holds two break characters, so five entries give two
    // written and three left out. A tab is no line break and stays.
    const ListText t = list_text({"/a.mp3", "/b\n.mp3", "/c\r.mp3", "/d\r\n.mp3", "/e\t.mp3"});
    EXPECT_EQ(t.text, "/a.mp3\r\n/e\t.mp3\r\n");
    EXPECT_EQ(t.written, 2u);
    EXPECT_EQ(t.left_out, 3u);
}

}  // namespace
}  // namespace korimba
