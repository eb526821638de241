/*
 * Checks how five settings become one comma-separated line and come back, first as plain text and
 * then as a file on disk. The format tests feed strings to the parser, which hands back a usable
 * record plus a list of problems, so both are compared. The place tests cover which folder holds
 * the file, by rule and through a real session start. The fixture tests go through SettingsFile on
 * a fresh folder tree, where creating and reading also change the ProgramState. Steps that could
 * block or need another environment run in a child process that reports by string.
 */
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "ChildWithin.h"
#endif
#include "FileBytes.h"
#include "MemoryClipboard.h"
#include "NativePaths.h"
#include "RecordingView.h"
#include "TempTree.h"
#include "core/session/Session.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsFormat.h"
#include "core/settings/SettingsPlace.h"
#include "core/text/Printable.h"
#include "platform/ProgramFolder.h"

namespace korimba {
namespace {

using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;
using Kind = SettingsProblem::Kind;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Differs from each path in the parser cases below, so a record holding it shows that the parser
// fell back to the default.
const std::string kDefault = "/home/user/Desktop/Favorites.m3u";

// Only the path is quoted, and a comma inside it is not escaped: the quotes alone keep "my, list"
// in one piece. The line ends in CR LF on each system.
TEST(SettingsFormat, TheLineHoldsTheFiveValuesInOrder) {
    EXPECT_EQ(format_settings_line(default_settings(kDefault)), "0,\"" + kDefault + "\",0,0,1\r\n");
    // The numbers -1 and 5 are written as they stand, not reduced to 0 or 1.
    const SettingsRecord r{1, "/lists/my, list.m3u", -1, 5, 0};
    EXPECT_EQ(format_settings_line(r), "1,\"/lists/my, list.m3u\",-1,5,0\r\n");
}

// Each text here is odd but acceptable, so it must give its record without a single problem.
// Numbers are kept raw: "  5 , ...,  -2,0,2" yields 5, -2, 0 and 2, and it is left to the users of
// the record to decide what such values mean.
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
        // The record alone would not prove a clean read: a last value of 1 is also the default, so
        // only the empty problem list tells a value that was read from one that was filled in.
        EXPECT_TRUE(p.problems.empty()) << c.text << ": " << settings_problems_message(p.problems);
    }
}

// The user knows the values by the options dialog's labels, or by their
// place in the line; the table's names are the program's own.
TEST(SettingsFormat, MessagesNameEachValueAsTheOptionsDialogDoes) {
    // The expected texts are fragments searched for in the whole message. The second value goes by
    // its place in the line, and its NUL is shown as "?". For a line that ends early, one sentence
    // names the first missing value and covers those after it: "1" reports from the second value
    // on.
    const std::pair<std::string_view, std::string> cases[] = {
        {"xyz,\"/p.m3u\",0,0,1", "設定ファイルの「保存場所指定」の値「xyz」は整数として読めません。"},
        {"1,\"/p.m3u\",x,0,1", "設定ファイルの「自動終了」の値「x」は整数として読めません。"},
        {"1,\"/p.m3u\",0,x,1", "設定ファイルの「ファイルの追加確認をしない」の値「x」は整数として読めません。"},
        {"1,\"/p.m3u\",0,0,x", "設定ファイルの「出力ファイル形式」の値「x」は整数として読めません。"},
        {"1,\"/x/nul\0.m3u\",0,0,1"sv, "設定ファイルの 2 番目の値「/x/nul?.m3u」は NUL 文字を含むため使えません。"},
        {"", "「保存場所指定」から後は既定値を使います。"},
        {"1", "2 番目の値から後は既定値を使います。"},
        {"1,\"/p.m3u\"", "「自動終了」から後は既定値を使います。"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string message = settings_problems_message(parse_settings(text, kDefault).problems);
        EXPECT_NE(message.find(expected), std::string::npos) << message;
        // The message quotes the input, so no case text may contain one of these names, or the
        // search would find it there.
        for (const char* key : {"use_save_path", "save_path", "quit_after_output", "skip_add_question", "format"})
            EXPECT_EQ(message.find(key), std::string::npos) << message;
    }
}

// A number that cannot be read costs only its own field, and reading goes on after the next comma.
// A line that ends early gives one Missing problem for the first absent field, while the later
// ones take their defaults silently: "1" keeps the 1, reports save_path and says nothing of the
// other three.
TEST(SettingsFormat, BrokenFilesKeepTheDefaultsForWhatIsMissingOrBroken) {
    struct Case {
        // A view, so that the literals marked sv keep their NUL and what follows it. Built from a
        // plain literal, "0,/x/nul\0,1,1,0" would end at "/x/nul" and turn into a case of missing
        // values.
        std::string_view text;
        SettingsRecord expected;
        std::vector<std::pair<Kind, std::string>> problems;  // kind and field
    };
    // "1.5" is not cut to 1 but rejected, giving the default 0. An empty place between two commas
    // counts as NotInteger, not as Missing. An unclosed quote takes the commas too: the path
    // becomes "/unclosed,0,0,1", nothing is left for the third value, and that one is reported
    // missing.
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
        // Every reader of the path would stop at the NUL: /x/nul written, /x/nul<NUL>.m3u told.
        {"1,\"/x/nul\0.m3u\",0,0,1"sv, {1, kDefault, 0, 0, 1}, {{Kind::NulInPath, "save_path"}}},
        {"0,/x/nul\0,1,1,0"sv, {0, kDefault, 1, 1, 0}, {{Kind::NulInPath, "save_path"}}},
        {"a,b,c,d,e", {0, "b", 0, 0, 1},
         {{Kind::NotInteger, "use_save_path"}, {Kind::NotInteger, "quit_after_output"},
          {Kind::NotInteger, "skip_add_question"}, {Kind::NotInteger, "format"}}},
    };
    for (const auto& c : cases) {
        const ParsedSettings p = parse_settings(c.text, kDefault);
        EXPECT_EQ(p.record, c.expected) << c.text;
        // Reduced to kind and field, since a problem carries more than these cases state. The
        // vectors are compared in order, so problems must come in the order of the values in the
        // line.
        std::vector<std::pair<Kind, std::string>> found;
        for (const auto& problem : p.problems) found.emplace_back(problem.kind, problem.field);
        EXPECT_EQ(found, c.problems) << c.text;
    }
}

// The two stored constants pass through the same function as the raw numbers, so a constant that
// no longer reads back as its own format fails here.
TEST(SettingsFormat, OnlyAStoredOneSelectsThePlaylist) {
    const std::pair<std::int16_t, OutputFormat> cases[] = {
        {1, OutputFormat::Playlist}, {0, OutputFormat::HtmlList}, {2, OutputFormat::HtmlList},
        {-1, OutputFormat::HtmlList}, {kStoredHtmlList, OutputFormat::HtmlList}, {kStoredPlaylist, OutputFormat::Playlist},
    };
    for (const auto& [stored, format] : cases) EXPECT_EQ(stored_format(stored), format) << stored;
}

// Whether the file is already there comes in as the input's second value, so these folders need
// not exist. An empty program folder falls through to the configuration folder even when that
// value is true, while "/" is joined like any other folder and gives "//TOVEN.ini".
TEST(SettingsPlace, TheProgramFolderOnlyWhenTheFileIsAlreadyThere) {
    struct Case {
        SettingsPlaceInput input;
        const char* expected;
    };
    const Case cases[] = {
        {{"/opt/korimba", true, "/home/u/.config"}, "/opt/korimba/TOVEN.ini"},
        {{"/opt/korimba", false, "/home/u/.config"}, "/home/u/.config/korimba/TOVEN.ini"},
        {{"/", true, "/home/u/.config"}, "//TOVEN.ini"},  // joined with no test, as always
        {{"/", false, "/home/u/.config"}, "/home/u/.config/korimba/TOVEN.ini"},
        {{"", true, "/xdg"}, "/xdg/korimba/TOVEN.ini"},
    };
    // Taken by copy, because the input's paths are rewritten below and the table is const.
    for (auto c : cases) {
        // Joined with the system's separator.
        c.input.program_folder = testing::native(c.input.program_folder);
        c.input.config_home = testing::native(c.input.config_home);
        EXPECT_EQ(choose_settings_path(c.input), testing::native(c.expected)) << c.input.program_folder;
    }
}

#ifndef _WIN32
// The environment of a child process names the configuration folder here.
// The tests' own folder is writable, as an installed program's is to root or
// under ~/.local/bin: the window's startup must still create its settings in
// the configuration folder, not beside the program.
TEST(SettingsPlace, TheWindowsStartupCreatesTheFileInTheConfigurationFolder) {
    TempTree tree;
    const std::string beside_program = platform::program_folder() + "/TOVEN.ini";
    // With a file already here the program folder would be the right choice, and the test would
    // say nothing about a first start.
    ASSERT_FALSE(std::filesystem::exists(beside_program)) << "left over from an earlier run";
    // The variables are set inside the child, so the other tests keep their environment. Findings
    // come back as a string, since a gtest failure recorded in the child would not reach this
    // process: an empty string means all went well, no value means the child did not answer within
    // 30 seconds.
    const auto said = testing::run_in_child_within(std::chrono::seconds(30), [&]() -> std::string {
        ::setenv("HOME", tree.folder("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", tree.path("config").c_str(), 1);
        // The home folder was made on disk, but "config" is only a name so far, so the startup has
        // to make that folder as well. A wrong path ends the child before the session can write
        // settings there.
        const std::string expected = tree.path("config/korimba/TOVEN.ini");
        if (settings_path() != expected) return "settings_path() is " + settings_path();
        platform::MemoryClipboard clipboard;
        testing::RecordingView view;
        Session session(view, SessionEnvironment::system(clipboard));
        session.start(SettingsUse::CreateIfMissing);
        std::string wrong;
        if (std::filesystem::exists(beside_program)) {
            // Left in place, the file would stop the next run at the check above.
            std::remove(beside_program.c_str());
            wrong += "created beside the program; ";
        }
        if (read_bytes(expected) != "0,\"" + tree.path("home") + "/Favorites.m3u\",0,0,1\r\n")
            wrong += "not created in the configuration folder: '" + read_bytes(expected) + "'";
        return wrong;
    });
    // Must stop the test here, as reading an empty optional below would be undefined.
    ASSERT_TRUE(said.has_value()) << "the startup did not return";
    EXPECT_EQ(*said, "");
}
#endif

// Gtest builds a new object for each test, so no files or state carry over from one to the next.
// The default file is only a path inside the tree; neither it nor its Desktop folder is made.
struct SettingsFileFixture : ::testing::Test {
    TempTree tree;
    ProgramState state;
    SettingsFileFixture() { state.default_file = tree.path("Desktop/Favorites.m3u"); }
};

TEST_F(SettingsFileFixture, CreateWritesTheDefaultRecordInMissingFolders) {
    const SettingsFile settings(tree.path("config/korimba/TOVEN.ini"));
    // Both values start away from what is expected, so the checks below show that creating the
    // file also resets the state, not just the disk.
    state.save_path = "something else";
    state.format = OutputFormat::HtmlList;
    EXPECT_TRUE(settings.create_settings(state).empty());
    EXPECT_EQ(read_bytes(settings.path()), "0,\"" + state.default_file + "\",0,0,1\r\n");
    EXPECT_EQ(state.save_path, state.default_file);
    EXPECT_EQ(state.format, OutputFormat::Playlist);
#ifndef _WIN32
    // TempTree makes its own folders with 0755, so 0700 shows that the settings code made this
    // one, open to its owner alone.
    EXPECT_EQ(testing::mode_of(tree.path("config/korimba")), 0700u);
#endif
}

// The record keeps the raw 2, while the state receives the format it maps to. Only the path and
// the format reach the state here: use_save_path stays false although the record holds 1.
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
    // A failed read must replace this with the default, or the program would go on with a path
    // from earlier.
    state.save_path = "/stale.m3u";
    const SettingsRead read = settings.read_settings(state);
    EXPECT_EQ(read.record, default_settings(state.default_file));
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].kind, Kind::CannotRead);
    EXPECT_EQ(read.problems[0].error, ENOENT);
    EXPECT_NE(read.problems[0].message().find(settings.path()), std::string::npos);
    EXPECT_EQ(state.save_path, state.default_file);
}

// A FIFO without a writer would block a plain open for good, a device could
// feed bytes without end: whatever is no regular file is never read.
TEST_F(SettingsFileFixture, WhatIsNoRegularFileGivesTheDefaultsWithoutWaiting) {
    const std::string folder = tree.folder("folder/TOVEN.ini");
    // Returns its findings as text instead of using EXPECT, because on POSIX it runs in a child.
    // The stale path is set again on each call, so each path is judged from the same start.
    const auto check = [&](const std::string& path) -> std::string {
        state.save_path = "/stale.m3u";
        const SettingsRead read = SettingsFile(path).read_settings(state);
        std::string wrong;
        if (!(read.record == default_settings(state.default_file))) wrong += "not the defaults; ";
        if (state.save_path != state.default_file) wrong += "save_path not the default; ";
        if (read.problems.size() != 1 || read.problems[0].kind != Kind::NotAFile || read.problems[0].path != path)
            return wrong + "not one NotAFile problem: " + settings_problems_message(read.problems);
        if (read.problems[0].message() != "設定ファイルを読み込めませんでした。\n" + path +
                                              "\n理由: 通常のファイルではありません\n既定の設定で続けます。")
            wrong += "told as " + read.problems[0].message();
        return wrong;
    };
#ifdef _WIN32
    EXPECT_EQ(check(folder), "") << folder;
#else
    const std::string fifo = tree.path("fifo/TOVEN.ini");
    tree.folder("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, folder}) {
        // The time limit turns a blocked read into a failure of this test instead of a hang of the
        // whole run.
        const auto said = testing::run_in_child_within(std::chrono::seconds(10), [&] { return check(path); });
        ASSERT_TRUE(said.has_value()) << path << ": the read blocked";
        EXPECT_EQ(*said, "") << path;
    }
#endif
}

TEST_F(SettingsFileFixture, AHugeValueIsQuotedCutShort) {
    const SettingsFile settings(tree.path("TOVEN.ini"));
    // 1 << 19 is 524288 digits. That NotInteger is the only problem shows that the two values
    // after them were still found; otherwise a Missing would follow.
    write_bytes(settings.path(), "0,\"/p.m3u\"," + std::string(1 << 19, '7') + "x,0,1\r\n");
    const SettingsRead read = settings.read_settings(state);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].kind, Kind::NotInteger);
    const std::string message = read.problems[0].message();
    EXPECT_LT(message.size(), 600u);
    EXPECT_NE(message.find("「" + std::string(kMostQuoted, '7') + "…」"), std::string::npos) << message.substr(0, 300);
}

#ifndef _WIN32
// What another user owns, or a link of theirs leads to, is read but never shown.
TEST_F(SettingsFileFixture, AnotherUsersFileIsReadButItsTextNeverShown) {
    // Giving files to another user normally takes root's rights, so the test has to run with them.
    // The secret itself stays the test user's own; only the link to it changes hands, so the
    // link's owner has to count too. Its line has no comma, so the whole of it is read as the
    // first value and rejected, and then save_path is reported missing.
    const std::string secret = tree.file("secret");
    write_bytes(secret, "root:$6$hash:19000:0:99999:7:::\n");
    const std::string theirs = tree.file("theirs/TOVEN.ini");
    write_bytes(theirs, "0,\"/p.m3u\",x-their-text,0,1\r\n");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    const std::string planted = tree.path("planted.ini");
    ASSERT_EQ(::symlink(secret.c_str(), planted.c_str()), 0);
    // Plain chown would follow the link and change the owner of the secret instead.
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    for (const auto& [path, hidden] : {std::pair{theirs, "x-their-text"}, std::pair{planted, "root:"}}) {
        SCOPED_TRACE(path);
        const SettingsRead read = SettingsFile(path).read_settings(state);
        ASSERT_FALSE(read.problems.empty());
        for (const auto& problem : read.problems) {
            EXPECT_TRUE(problem.withheld);
            EXPECT_EQ(problem.text, "");
            EXPECT_EQ(problem.message().find(hidden), std::string::npos) << problem.message();
        }
        const std::string message = read.problems[0].message();
        EXPECT_NE(message.find("は整数として読めません（他のユーザーのファイルのため値は表示しません）。\n" + path +
                               "\n既定値を使います。"),
                  std::string::npos)
            << message;
        // Finding the first and the last opening bracket at the same spot means there is just one,
        // so no value is quoted beside the name.
        EXPECT_EQ(message.find("「"), message.rfind("「")) << "only the setting's own name is quoted: " << message;
    }
    // The user's own file is quoted as before.
    const std::string own = tree.file("own.ini");
    write_bytes(own, "0,\"/p.m3u\",x-own,0,1\r\n");
    const SettingsRead read = SettingsFile(own).read_settings(state);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_FALSE(read.problems[0].withheld);
    EXPECT_NE(read.problems[0].message().find("「x-own」"), std::string::npos);
}
#endif

// Each of these characters would change the path on the way back. A quote ends it early:
// "/a"b.m3u" would be read as /a with the rest passed over. CR and LF would end the line, and a
// NUL is refused on reading.
TEST_F(SettingsFileFixture, WriteRefusesWhatCannotBeReadBackAndReportsFailures) {
    const SettingsFile settings(tree.path("TOVEN.ini"));
    write_bytes(settings.path(), "old\r\n");
    for (const std::string& bad : {"/a\"b.m3u"s, "/a\nb.m3u"s, "/a\rb.m3u"s, "/a\0b.m3u"s}) {
        const auto problems = settings.write({1, bad, 0, 0, 1});
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, Kind::BadPath);
    }
    // The refusal must come before the file is opened for writing, or the old settings would
    // already be gone.
    EXPECT_EQ(read_bytes(settings.path()), "old\r\n");

    // Writing alone does not make missing folders; create_settings does. Hence ENOENT here, while
    // the next case fails at making a folder, because a plain file stands where its parent should
    // be.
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
    // Each of the five values differs from its default, so a read that fell back anywhere could
    // not match.
    const SettingsRecord r{1, "/音楽/お気に入り, 2.m3u", 1, 1, 0};
    ASSERT_TRUE(settings.write(r).empty());
    EXPECT_EQ(read_bytes(settings.path()), sjis.to_system(format_settings_line(r)));
    // Without this, a conversion that changed nothing would pass the line above.
    EXPECT_NE(read_bytes(settings.path()), format_settings_line(r));
    EXPECT_EQ(settings.read_settings(state).record, r);
}

// The fallback depends on the path's characters, not on the code page alone: ö fits CP1252 but not
// SHIFT_JIS, while plain ASCII fits both and gets no mark. All cases write the same file, so the
// byte comparison also shows that nothing of the previous line or its mark remains.
TEST_F(SettingsFileFixture, WhatTheCodePageCannotHoldIsWrittenInUtf8WithAMark) {
    struct Case {
        const char* codeset;
        std::string save_path;
        bool held;  // written in the code page, else in UTF-8 after a byte-order mark
    };
    const Case cases[] = {
        {"CP1252", "/山田のデスクトップ/Favorites.m3u", false},
        {"SHIFT_JIS", "/Björk/Favorites.m3u", false},
        {"SHIFT_JIS", "/音楽/お気に入り.m3u", true},
        {"CP1252", "/Björk/Favorites.m3u", true},
        {"CP1252", "/plain/Favorites.m3u", true},
    };
    for (const Case& c : cases) {
        const platform::Encoding encoding(c.codeset);
        const SettingsFile settings(tree.path("TOVEN.ini"), encoding);
        const SettingsRecord r{1, c.save_path, 0, 1, 1};
        ASSERT_TRUE(settings.write(r).empty()) << c.codeset << " " << c.save_path;
        const std::string line = format_settings_line(r);
        EXPECT_EQ(read_bytes(settings.path()), c.held ? encoding.to_system(line) : "\xEF\xBB\xBF" + line)
            << c.codeset << " " << c.save_path;
        const SettingsRead read = settings.read_settings(state);
        EXPECT_TRUE(read.problems.empty()) << c.codeset << " " << c.save_path;
        EXPECT_EQ(read.record, r) << c.codeset << " " << c.save_path;
    }
}

// The mark decides first, then whether the bytes are well-formed UTF-8, and only then the code
// page. The UTF-8 bytes of ö, C3 B6, would also pass as two CP1252 letters, so the UTF-8 test has
// to come before. The lone F6 cannot start a UTF-8 character, nor can 89, so those lines fall to
// the code page.
TEST_F(SettingsFileFixture, AMarkMeansUtf8AndSoDoesWellFormedUtf8BeyondAscii) {
    struct Case {
        const char* codeset;
        std::string bytes;
        std::string save_path;
    };
    const Case cases[] = {
        // What Notepad saves, with and without the mark; a code page 932 reading would
        // take the byte before each separator as a lead byte.
        {"SHIFT_JIS", "\xEF\xBB\xBF" "1,\"/設定/utf8.m3u\",0,0,1\r\n", "/設定/utf8.m3u"},
        {"SHIFT_JIS", "1,\"/設定/utf8.m3u\",0,0,1\r\n", "/設定/utf8.m3u"},
        {"CP1252", "\xEF\xBB\xBF" "1,\"/Björk/a.m3u\",0,0,1\r\n", "/Björk/a.m3u"},
        {"CP1252", "1,\"/Björk/a.m3u\",0,0,1\r\n", "/Björk/a.m3u"},
        // Code page text is no well-formed UTF-8.
        {"SHIFT_JIS", "1,\"/\x89\xB9\x8A\x79/a.m3u\",0,0,1\r\n", "/音楽/a.m3u"},
        {"CP1252", "1,\"/Bj\xF6rk/a.m3u\",0,0,1\r\n", "/Björk/a.m3u"},
        {"CP1252", "1,\"/plain/a.m3u\",0,0,1\r\n", "/plain/a.m3u"},
        // The mark alone before an ASCII record.
        {"CP1252", "\xEF\xBB\xBF" "1,\"/plain/a.m3u\",0,0,1\r\n", "/plain/a.m3u"},
    };
    for (const Case& c : cases) {
        const platform::Encoding encoding(c.codeset);
        const SettingsFile settings(tree.path("TOVEN.ini"), encoding);
        write_bytes(settings.path(), c.bytes);
        const SettingsRead read = settings.read_settings(state);
        EXPECT_TRUE(read.problems.empty()) << c.codeset << " " << printable(c.bytes);
        EXPECT_EQ(read.record, (SettingsRecord{1, c.save_path, 0, 0, 1})) << c.codeset << " " << printable(c.bytes);
    }
}

}  // namespace
}  // namespace korimba
