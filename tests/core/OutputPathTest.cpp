#include <filesystem>

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TempTree.h"
#include "core/output/KillFile.h"
#include "core/output/OutputPath.h"
#include "core/output/PlaylistText.h"

namespace korimba {
namespace {

using testing::TempTree;

TEST(OutputPath, FollowsTheFlagsOfTheMoment) {
    struct Case {
        std::int32_t save_place_flg;
        std::int16_t select_flg;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "default"}, {0, -1, "default"}, {1, 0, "saved"}, {5, 0, "saved"}, {1, -1, "selected"},
        {-3, -1, "selected"}, {1, 1, "saved"},
    };
    for (const auto& c : cases) {
        ProgramState s;
        s.default_file = "default";
        s.save_path = "saved";
        s.select_file = "selected";
        s.save_place_flg = c.save_place_flg;
        s.select_flg = c.select_flg;
        EXPECT_EQ(output_path(s), c.expected) << c.save_place_flg << "/" << c.select_flg;
    }
    ProgramState cancelled;  // a browse cancelled before any choice
    cancelled.save_place_flg = 1;
    cancelled.select_flg = -1;
    EXPECT_EQ(output_path(cancelled), "");
}

TEST(OutputPath, HtmlPathReplacesAFinalM3uInAnyCaseElseAppends) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x/list.m3u", "/x/list.htm"}, {"/x/list.M3U", "/x/list.htm"}, {"/x/list.M3u", "/x/list.htm"},
        {"/x/list", "/x/list.htm"},     {"/x/list.txt", "/x/list.txt.htm"}, {"/x/a.m3u.m3u", "/x/a.m3u.htm"},
        {".m3u", ".htm"},               {"m3u", "m3u.htm"},                {"", ".htm"},
        {R"(C:\x\list.m3u)", R"(C:\x\list.htm)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(html_path(in), out) << in;
}

TEST(KillFile, DeletesOnlyTheOneOrdinaryFileNamed) {
    TempTree tree;
    const auto file = tree.file("list.m3u");
    const auto other = tree.file("list1.m3u");
    tree.folder("folder.m3u");
    EXPECT_TRUE(kill_file(tree.path("list?.m3u")).ok());  // wildcards are ordinary characters
    EXPECT_TRUE(kill_file(tree.path("*")).ok());
    EXPECT_TRUE(kill_file(tree.path("folder.m3u")).ok());
    EXPECT_TRUE(kill_file(tree.path("missing.m3u")).ok());
    EXPECT_TRUE(file_exists(file));
    EXPECT_TRUE(file_exists(other));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("folder.m3u")));
    EXPECT_TRUE(kill_file(file).ok());
    EXPECT_FALSE(file_exists(file));
    EXPECT_TRUE(file_exists(other));
}

TEST(PlaylistText, EachEntryEndsInCrLfAndTheFileInOneMore) {
    const ListText two = list_text({R"(C:\Music\a.mp3)", R"(C:\Music\b.wav)"});
    EXPECT_EQ(two.text, "C:\\Music\\a.mp3\r\nC:\\Music\\b.wav\r\n");
    EXPECT_EQ(playlist_text(two.text), "C:\\Music\\a.mp3\r\nC:\\Music\\b.wav\r\n\r\n");
    EXPECT_EQ(playlist_text(list_text({}).text), "\r\n");
}

TEST(PlaylistText, EntriesWithALineBreakAreLeftOutAndCounted) {
    const ListText t = list_text({"/a.mp3", "/b\n.mp3", "/c\r.mp3", "/d\r\n.mp3", "/e\t.mp3"});
    EXPECT_EQ(t.text, "/a.mp3\r\n/e\t.mp3\r\n");
    EXPECT_EQ(t.written, 2u);
    EXPECT_EQ(t.left_out, 3u);
}

}  // namespace
}  // namespace korimba
