#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TempTree.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsFormat.h"
#include "core/settings/SettingsPlace.h"
#include "platform/ProgramFolder.h"

namespace korimba {
namespace {

using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;
using Kind = SettingsProblem::Kind;

const std::string kDefault = "/home/user/Desktop/Favorites.m3u";

TEST(SettingsFormat, TheLineHoldsTheFiveValuesInOrder) {
    EXPECT_EQ(format_settings_line(default_settings(kDefault)), "0,\"" + kDefault + "\",0,0,1\r\n");
    const SettingsRecord r{1, "/lists/my, list.m3u", -1, 5, 0};
    EXPECT_EQ(format_settings_line(r), "1,\"/lists/my, list.m3u\",-1,5,0\r\n");
}

TEST(SettingsFormat, ReadingRules) {
    struct Case {
        const char* text;
        SettingsRecord expected;
    };
    const Case cases[] = {
        {"0,\"/p.m3u\",0,0,1\r\n", {0, "/p.m3u", 0, 0, 1}},
        {"1,\"D:\\lists\\my list.m3u\",1,1,0\r\n", {1, "D:\\lists\\my list.m3u", 1, 1, 0}},
        {"1,\"/a,b/c,d.m3u\",0,0,1\r\n", {1, "/a,b/c,d.m3u", 0, 0, 1}},  // commas inside the quotes
        {"  5 , \"/x.m3u\",  -2,0,2", {5, "/x.m3u", -2, 0, 2}},          // blanks in front, no line end
        {"0,/plain path.m3u,0,0,1\n", {0, "/plain path.m3u", 0, 0, 1}},
        {"\"1\",\"/p.m3u\",\"0\",\"1\",\"0\"", {1, "/p.m3u", 0, 1, 0}},
        {"0,\"/p.m3u\"junk,1,0,1", {0, "/p.m3u", 1, 0, 1}},  // passed over up to the comma
        {"\xEF\xBB\xBF" "1,\"/p.m3u\",0,0,1", {1, "/p.m3u", 0, 0, 1}},
        {"1,\"/p.m3u\",0,0,1\r\n0,\"/other.m3u\",1,1,0\r\n", {1, "/p.m3u", 0, 0, 1}},  // one line only
        {"0,\"\",0,0,1", {0, "", 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const ParsedSettings p = parse_settings(c.text, kDefault);
        EXPECT_EQ(p.record, c.expected) << c.text;
        EXPECT_TRUE(p.problems.empty()) << c.text << ": " << settings_problems_message(p.problems);
    }
}

TEST(SettingsFormat, BrokenFilesKeepTheDefaultsForWhatIsMissingOrBroken) {
    struct Case {
        const char* text;
        SettingsRecord expected;
        std::vector<std::pair<Kind, std::string>> problems;  // kind and field
    };
    const Case cases[] = {
        {"", {0, kDefault, 0, 0, 1}, {{Kind::Missing, "use_save_path"}}},
        {"  \r\n", {0, kDefault, 0, 0, 1}, {{Kind::Missing, "use_save_path"}}},
        {"1", {1, kDefault, 0, 0, 1}, {{Kind::Missing, "save_path"}}},
        {"1,\"/p.m3u\",1,1", {1, "/p.m3u", 1, 1, 1}, {{Kind::Missing, "format"}}},
        {"x,\"/p.m3u\",0,0,0", {0, "/p.m3u", 0, 0, 0}, {{Kind::NotInteger, "use_save_path"}}},
        {"1,\"/p.m3u\",,1,0", {1, "/p.m3u", 0, 1, 0}, {{Kind::NotInteger, "quit_after_output"}}},
        {"1,\"/p.m3u\",1,1.5,0", {1, "/p.m3u", 1, 0, 0}, {{Kind::NotInteger, "skip_add_question"}}},
        {"1,\"/p.m3u\",99999999999,1,0", {1, "/p.m3u", 0, 1, 0}, {{Kind::NotInteger, "quit_after_output"}}},
        {"1,\"/p.m3u\",1,1,70000", {1, "/p.m3u", 1, 1, 1}, {{Kind::NotInteger, "format"}}},  // past 16 bits
        {"0,\"/unclosed,0,0,1", {0, "/unclosed,0,0,1", 0, 0, 1}, {{Kind::Missing, "quit_after_output"}}},
        {"a,b,c,d,e", {0, "b", 0, 0, 1},
         {{Kind::NotInteger, "use_save_path"}, {Kind::NotInteger, "quit_after_output"},
          {Kind::NotInteger, "skip_add_question"}, {Kind::NotInteger, "format"}}},
    };
    for (const auto& c : cases) {
        const ParsedSettings p = parse_settings(c.text, kDefault);
        EXPECT_EQ(p.record, c.expected) << c.text;
        std::vector<std::pair<Kind, std::string>> found;
        for (const auto& problem : p.problems) found.emplace_back(problem.kind, problem.field);
        EXPECT_EQ(found, c.problems) << c.text;
    }
}

TEST(SettingsFormat, OnlyAStoredOneSelectsThePlaylist) {
    const std::pair<std::int16_t, OutputFormat> cases[] = {
        {1, OutputFormat::Playlist}, {0, OutputFormat::HtmlList}, {2, OutputFormat::HtmlList},
        {-1, OutputFormat::HtmlList}, {kStoredHtmlList, OutputFormat::HtmlList}, {kStoredPlaylist, OutputFormat::Playlist},
    };
    for (const auto& [stored, format] : cases) EXPECT_EQ(stored_format(stored), format) << stored;
}

TEST(SettingsPlace, TheProgramFolderWhenItHasTheFileOrIsWritable) {
    struct Case {
        SettingsPlaceInput input;
        const char* expected;
    };
    const Case cases[] = {
        {{"/opt/korimba", true, false, "/home/u/.config"}, "/opt/korimba/TOVEN.ini"},
        {{"/opt/korimba", false, true, "/home/u/.config"}, "/opt/korimba/TOVEN.ini"},
        {{"/opt/korimba", false, false, "/home/u/.config"}, "/home/u/.config/korimba/TOVEN.ini"},
        {{"/", false, true, "/home/u/.config"}, "//TOVEN.ini"},  // joined with no test, as always
        {{"", false, false, "/xdg"}, "/xdg/korimba/TOVEN.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_settings_path(c.input), c.expected) << c.input.program_folder;
}

TEST(SettingsPlace, ThisProgramKeepsItsSettingsInItsWritableFolder) {
    EXPECT_EQ(settings_path(), platform::program_folder() + "/TOVEN.ini");  // the build folder
}

struct SettingsFileFixture : ::testing::Test {
    TempTree tree;
    ProgramState state;
    SettingsFileFixture() { state.default_file = tree.path("Desktop/Favorites.m3u"); }
};

TEST_F(SettingsFileFixture, CreateWritesTheDefaultRecordInMissingFolders) {
    const SettingsFile settings(tree.path("config/korimba/TOVEN.ini"));
    state.save_path = "something else";
    state.format = OutputFormat::HtmlList;
    EXPECT_TRUE(settings.create_settings(state).empty());
    EXPECT_EQ(read_bytes(settings.path()), "0,\"" + state.default_file + "\",0,0,1\r\n");
    EXPECT_EQ(state.save_path, state.default_file);
    EXPECT_EQ(state.format, OutputFormat::Playlist);
    EXPECT_EQ(testing::mode_of(tree.path("config/korimba")), 0700u);
}

TEST_F(SettingsFileFixture, ReadSetsThePathAndFormatAtOnce) {
    const SettingsFile settings(tree.path("TOVEN.ini"));
    write_bytes(settings.path(), "1,\"/a, b.m3u\",1,0,2\r\n");
    const SettingsRead read = settings.read_settings(state);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.record, (SettingsRecord{1, "/a, b.m3u", 1, 0, 2}));
    EXPECT_EQ(state.save_path, "/a, b.m3u");
    EXPECT_EQ(state.format, OutputFormat::HtmlList);  // only exactly 1 is the playlist
    EXPECT_FALSE(state.use_save_path);  // the options model's apply hands over the rest
}

TEST_F(SettingsFileFixture, AFileThatCannotBeReadGivesTheDefaults) {
    const SettingsFile settings(tree.path("TOVEN.ini"));
    state.save_path = "/stale.m3u";
    const SettingsRead read = settings.read_settings(state);
    EXPECT_EQ(read.record, default_settings(state.default_file));
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].kind, Kind::CannotRead);
    EXPECT_EQ(read.problems[0].error, ENOENT);
    EXPECT_NE(read.problems[0].message().find(settings.path()), std::string::npos);
    EXPECT_EQ(state.save_path, state.default_file);
}

TEST_F(SettingsFileFixture, WriteRefusesWhatCannotBeReadBackAndReportsFailures) {
    const SettingsFile settings(tree.path("TOVEN.ini"));
    write_bytes(settings.path(), "old\r\n");
    for (const char* bad : {"/a\"b.m3u", "/a\nb.m3u", "/a\rb.m3u"}) {
        const auto problems = settings.write({1, bad, 0, 0, 1});
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, Kind::BadPath);
    }
    EXPECT_EQ(read_bytes(settings.path()), "old\r\n");

    const SettingsFile nowhere(tree.path("missing/TOVEN.ini"));
    const auto problems = nowhere.write(default_settings("/x.m3u"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, Kind::CannotWrite);
    EXPECT_EQ(problems[0].error, ENOENT);

    tree.file("plain");
    const SettingsFile under_a_file(tree.path("plain/korimba/TOVEN.ini"));
    const auto created = under_a_file.create_settings(state);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].kind, Kind::CannotCreate);
}

TEST_F(SettingsFileFixture, AShiftJisSystemReadsBackWhatItWrote) {
    const platform::Encoding sjis("SHIFT_JIS");
    const SettingsFile settings(tree.path("TOVEN.ini"), sjis);
    const SettingsRecord r{1, "/音楽/お気に入り, 2.m3u", 1, 1, 0};
    ASSERT_TRUE(settings.write(r).empty());
    EXPECT_EQ(read_bytes(settings.path()), sjis.to_system(format_settings_line(r)));
    EXPECT_NE(read_bytes(settings.path()), format_settings_line(r));
    EXPECT_EQ(settings.read_settings(state).record, r);
}

}  // namespace
}  // namespace korimba
