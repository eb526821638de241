/*
 * Checks the path, splitting, cutting, ASCII case and status text helpers against literal results.
 * Path cases run through one parameterized body, instantiated once per path style, so Windows and
 * POSIX paths meet the same checks; the other helpers have plain tests, some looping over a local
 * table. Split results are read from element 1 on, because element 0 is not the splitter's to
 * write.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/windowing/StatusAnimation.h"
#include "core/text/Characters.h"
#include "core/text/PathParts.h"

namespace korimba {
namespace {

struct PathCase {
    PathStyle style;
    const char* path;
    const char* file_name;
    const char* dir_path;
    std::vector<std::string> parts;  // split at the style's separator
    // The case's name in the test list: its path, the same in every build.
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }
};

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, FileNamePartFolderPartAndParts) {
    const auto& c = GetParam();
    EXPECT_EQ(file_name_part(c.path, c.style), c.file_name) << c.path;
    EXPECT_EQ(folder_part(c.path, c.style), c.dir_path) << c.path;
    std::vector<std::string> parts;
    const int count = split_into_parts(c.path, path_separator(c.style), 10000, parts);
    // A fatal check: with a wrong count the loop below would index past the end of one of the two
    // vectors.
    ASSERT_EQ(count, static_cast<int>(c.parts.size())) << c.path;
    // The result counts from 1 and the expectation from 0: for C:\a.mp3, parts[1] is held against
    // "C:" and parts[2] against "a.mp3".
    for (int k = 1; k <= count; ++k) EXPECT_EQ(parts[static_cast<std::size_t>(k)], c.parts[k - 1]) << c.path;
}

constexpr auto W = PathStyle::Windows;
constexpr auto P = PathStyle::Posix;

// A trailing separator stays with the file name, and a file directly under the root keeps the
// root's separator in its folder. A colon also ends the folder, so C:a.mp3 gives "a.mp3" and "C:",
// yet the splitter knows just the backslash and returns it as one part.
INSTANTIATE_TEST_SUITE_P(Windows, PathHelpers, ::testing::Values(
    PathCase{W, R"(C:\Music\Pop\a.mp3)", "a.mp3", R"(C:\Music\Pop)", {"C:", "Music", "Pop", "a.mp3"}},
    PathCase{W, R"(C:\a.mp3)", "a.mp3", R"(C:\)", {"C:", "a.mp3"}},
    PathCase{W, R"(C:\Music\)", R"(Music\)", R"(C:\Music)", {"C:", "Music"}},
    PathCase{W, R"(C:\)", R"(C:\)", "", {"C:"}},
    PathCase{W, R"(\\srv\share\a.mp3)", "a.mp3", R"(\\srv\share)", {"srv", "share", "a.mp3"}},
    PathCase{W, "a.mp3", "a.mp3", "", {"a.mp3"}},
    PathCase{W, R"(\)", R"(\)", "", {}},
    PathCase{W, "C:a.mp3", "a.mp3", "C:", {"C:a.mp3"}},
    PathCase{W, "C:/Music/a.mp3", "a.mp3", "C:", {"C:/Music/a.mp3"}}));  // "/" names the file only

// The same shapes in the native style: "/" is the root, ":" is a character.
INSTANTIATE_TEST_SUITE_P(Posix, PathHelpers, ::testing::Values(
    PathCase{P, "/Music/Pop/a.mp3", "a.mp3", "/Music/Pop", {"Music", "Pop", "a.mp3"}},
    PathCase{P, "/a.mp3", "a.mp3", "/", {"a.mp3"}},
    PathCase{P, "/Music/", "Music/", "/Music", {"Music"}},
    PathCase{P, "/", "/", "", {}},
    PathCase{P, "a.mp3", "a.mp3", "", {"a.mp3"}},
    PathCase{P, "Music/a.mp3", "a.mp3", "Music", {"Music", "a.mp3"}},
    PathCase{P, "/Music/C:a.mp3", "C:a.mp3", "/Music", {"Music", "C:a.mp3"}},
    PathCase{P, R"(/Music/back\slash.mp3)", R"(back\slash.mp3)", "/Music", {"Music", R"(back\slash.mp3)"}},
    PathCase{P, "/音楽/曲.mp3", "曲.mp3", "/音楽", {"音楽", "曲.mp3"}}));

TEST(SplitIntoParts, DelimitersOnlySeparate) {
    std::vector<std::string> parts;
    EXPECT_EQ(split_into_parts("\\a\\\\b\\", "\\", 10, parts), 2);
    EXPECT_EQ(parts[1], "a");
    EXPECT_EQ(parts[2], "b");
}

TEST(SplitIntoParts, UsesOnlyTheFirstCharacterOfTheDelimiter) {
    std::vector<std::string> parts;
    // Cut at each backslash, a\xb\c gives "a", "xb" and "c". Taking the whole delimiter \x would
    // give two parts, "a" and "b\c".
    EXPECT_EQ(split_into_parts("a\\xb\\c", "\\x", 10, parts), 3);
    EXPECT_EQ(parts[2], "xb");
}

TEST(SplitIntoParts, StopsAtMaxCountAndNeverTouchesElementZero) {
    std::vector<std::string> parts = {"zero", "old1", "old2", "old3"};
    // The limit drops the rest: "z" is neither stored nor joined to "y".
    EXPECT_EQ(split_into_parts("x\\y\\z", "\\", 2, parts), 2);
    EXPECT_EQ(parts[0], "zero");
    EXPECT_EQ(parts[1], "x");
    EXPECT_EQ(parts[2], "y");
    EXPECT_EQ(parts[3], "old3");  // beyond max_count: not cleared

    // A second call clears 1..max_count before it fills them.
    EXPECT_EQ(split_into_parts("only", "\\", 3, parts), 1);
    EXPECT_EQ(parts[1], "only");
    // Elements 2 and 3 still held "y" and "old3" from before; a caller reading up to its own limit
    // must not see them.
    EXPECT_EQ(parts[2], "");
    EXPECT_EQ(parts[3], "");
    EXPECT_EQ(parts[0], "zero");
}

TEST(SplitIntoParts, EmptyTextOrDelimiterLeavesThePartsAlone) {
    std::vector<std::string> parts = {"zero", "one"};
    EXPECT_EQ(split_into_parts("", "\\", 5, parts), 0);
    EXPECT_EQ(split_into_parts("a\\b", "", 5, parts), 0);
    // Both calls return before the clearing, so "one" survives although it lies within the limit
    // of 5. Comparing whole vectors also shows that the size stayed 2.
    EXPECT_EQ(parts, (std::vector<std::string>{"zero", "one"}));
}

TEST(SplitIntoParts, ComparesExactly) {
    std::vector<std::string> parts;
    EXPECT_EQ(split_into_parts("aXbxc", "x", 5, parts), 2);
    EXPECT_EQ(parts[1], "aXb");
}

// A start counted from 1 and a number of characters to remove: "abcdef" with 2 and 3 loses "bcd".
// A count past the end cuts up to the end; a start past the end, or a count of zero or less,
// changes nothing.
struct CutCase {
    const char* text;
    int start, count;
    const char* expected;
};

TEST(WithoutCharacters, RemovesCountCharactersFromStart) {
    const CutCase cases[] = {
        {"abcdef", 2, 3, "aef"},
        {"abc", 1, 5, ""},
        {"abcdef", 3, 0, "abcdef"},
        {"abc", 4, 2, "abc"},
        {"abc", 10, 2, "abc"},
        {"/x/list.m3u", 8, 4, "/x/list"},       // the last four of eleven
        {"\\\\server\\share", 1, 5, "ver\\share"},
        {"音楽ファイル", 3, 2, "音楽イル"},         // characters, not bytes
        {"abc", 0, 1, "bc"},                     // a start below 1 counts as 1
        {"abc", 2, -3, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(without_characters(c.text, c.start, c.count), c.expected) << c.text << " " << c.start << " " << c.count;
}

TEST(AsciiCase, OnlyAToZHaveACase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // The unequal pairs "@" and "`", "[" and "{", and the last bytes of É and é differ by 0x20,
    // just as "A" and "a" do. Folding by that bit without a range check would make them equal.
    const Case cases[] = {
        {"Song.MP3", "song.mp3", true}, {"", "", true},          {"a", "", false},
        {"@", "`", false},              {"[", "{", false},        {"\xC3\x89", "\xC3\xA9", false},  // É and é
        {"abc", "abd", false},          {"ab", "abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(fold_ascii('Z'), 'z');
    // '@' sits directly before 'A', and '{' below directly after 'z', so both catch a range that
    // is one too wide.
    EXPECT_EQ(fold_ascii('@'), '@');
    EXPECT_EQ(raise_ascii('a'), 'A');
    EXPECT_EQ(raise_ascii('{'), '{');
    EXPECT_TRUE(ends_with_ignoring_ascii_case("/x/A.M3U", ".m3u"));
    // The text is shorter than the suffix, which has to be false without reading before the text's
    // start.
    EXPECT_FALSE(ends_with_ignoring_ascii_case("m3u", ".m3u"));
}

}  // namespace
}  // namespace korimba

namespace korimba {
namespace {

// Both windows step their status label through the core's cycle.
TEST(StatusAnimation, FourStatesOneStepATickAndOtherTextsStay) {
    // From the first tick of a search: the label starts at "検索中", which the
    // first step empties, then the cycle.
    std::string text = "検索中";
    std::vector<std::string> seen;
    // Each result is the next input, since the cycle keeps no state besides the text itself.
    for (int tick = 0; tick < 5; ++tick) seen.push_back(text = next_status_text(text));
    EXPECT_EQ(seen, (std::vector<std::string>{"", "検\u3000\u3000", "検索\u3000", "検索中", ""}));
    // A text must match a whole state to move on; "検" and "検索" lack the wide spaces that pad the
    // states to three characters.
    for (const char* other : {"出力完了!!", "検", "検索", "検 "}) EXPECT_EQ(next_status_text(other), other) << other;
}

}  // namespace
}  // namespace korimba
