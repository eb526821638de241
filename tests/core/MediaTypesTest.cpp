/*
 * Checks which file names count as media and which the clean-up keeps, from the fixed table of 33
 * endings to the user's extra ones. The table's shape and order are checked first, then the keep
 * list built around it, then single names with known answers. A random test compares
 * kept_by_clean_up with a plain search of the keep list, so a quicker method there must still give
 * the same answers. The remaining tests cover extra endings, the list of other common media
 * endings and the sorted patterns. Paths are written with "/" and turned into the system's form by
 * native() where the separator matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>
#include <set>

#include "NativePaths.h"
#include "core/collection/MediaTypes.h"

namespace korimba {
namespace {

using testing::native;

TEST(MediaTypeTable, RowsAreWellFormedInSearchOrder) {
    // An ASSERT, since the fixed indexes further down would read past the end of a shorter table.
    ASSERT_EQ(kMediaTypes.size(), 33u);
    EXPECT_EQ(kMediaTypes.front().pattern, "*.rm");
    EXPECT_EQ(kMediaTypes.back().pattern, "*.mpv2");
    std::set<std::string_view> seen;
    for (const auto& row : kMediaTypes) {
        EXPECT_EQ(row.pattern, "*" + std::string(row.extension));
        // The stored length includes the dot, so ".mp3" must carry 4. A row whose length disagrees
        // with its text would compare too few or too many bytes.
        EXPECT_EQ(row.compared_length, static_cast<int>(row.extension.size())) << row.extension;
        // The search starts at 1 to step over the leading dot.
        EXPECT_EQ(row.extension.find('.', 1), std::string_view::npos) << "one dot only: " << row.extension;
        // insert() gives false in `second` when the extension is already in the set.
        EXPECT_TRUE(seen.insert(row.extension).second) << "twice: " << row.extension;
    }
    EXPECT_EQ(kMediaTypes[14].pattern, "*.mp3");
    EXPECT_EQ(kMediaTypes[21].pattern, "*.mpeg");
}

TEST(MediaTypeTable, KeepListIsSeparatorTheTableThenPlaylistAndText) {
    ASSERT_EQ(kKeepEndings.size(), 36u);
    EXPECT_EQ(kKeepEndings.front(), native("/"));
    // The separator sits at index 0, so row i of the table is at i + 1. That fills 1 to 33 and
    // leaves 34 and 35 for the last two endings: 1 + 33 + 2 = 36.
    for (std::size_t i = 0; i < kMediaTypes.size(); ++i) EXPECT_EQ(kKeepEndings[i + 1], kMediaTypes[i].extension);
    EXPECT_EQ(kKeepEndings[34], ".m3u");
    EXPECT_EQ(kKeepEndings[35], ".txt");
}

struct EndingCase {
    const char* name;
    bool media;  // some row's extension ends it
    bool keep;
    // The case's name in the test list: its name, the same in every build.
    friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
};

class EndingRule : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingRule, MatchesTheMediaAndTheKeepTest) {
    const auto& c = GetParam();
    // "/m/Music/" is kept because it ends in a separator, so the case only works with the
    // separator of the running system.
    const std::string name = native(c.name);
    EXPECT_EQ(is_media_name(name), c.media) << '"' << name << '"';
    EXPECT_EQ(kept_by_clean_up(name), c.keep) << '"' << name << '"';
}

// The dot belongs to the ending: ".au" matches as a whole name, while "au" and "/m/amp3" do not.
// The ending must also close the name, so ".rmvb" is not taken for ".rm", and a trailing blank
// after ".mp3" spoils the match.
INSTANTIATE_TEST_SUITE_P(Cases, EndingRule, ::testing::Values(
    EndingCase{"/m/song.mp3", true, true},
    EndingCase{"/m/SONG.MP3", true, true},
    EndingCase{"/m/clip.Mpg", true, true},
    EndingCase{"/m/a.mpeg", true, true},
    EndingCase{"/m/a.mpe", true, true},
    EndingCase{"/m/a.mp2v", true, true},
    EndingCase{"/m/a.mp2", true, true},
    EndingCase{"/m/a.aiff", true, true},
    EndingCase{"/m/a.aif", true, true},
    EndingCase{"/m/a.rmvb", false, false},
    EndingCase{"/m/a.flac", false, false},
    EndingCase{"/m/a.mp3 ", false, false},
    EndingCase{"/m/amp3", false, false},
    EndingCase{".au", true, true},
    EndingCase{"au", false, false},
    EndingCase{"/m/Music", false, false},
    EndingCase{"/m/Music/", false, true},
    EndingCase{"/", false, true},
    EndingCase{"/m/list.m3u", false, true},
    EndingCase{"/m/notes.TXT", false, true},
    EndingCase{"/m/index.htm", false, false},
    EndingCase{"/m/曲.ＭＰ３", false, false},  // full-width letters are other characters
    EndingCase{"/m/曲.wma", true, true},
    EndingCase{"", false, false}));

// The keep test as the rule states it: any ending of the keep list, compared plainly.
bool keeps_by_the_rule(std::string_view name) {
    return std::any_of(kKeepEndings.begin(), kKeepEndings.end(),
                       [&](std::string_view ending) { return ends_with_ending(name, ending); });
}

TEST(KeepTest, AgreesWithTheRuleOnRandomNames) {
    // Bytes of the endings in both cases, and bytes one bit away from them
    // ("@" and "`", 0x0E and ".", 0x10 and "0") that a careless case fold would match.
    const std::string alphabet = "./mpPM3aAvViIdD124uUtTxXgGeErRwWfFoO0@`[{_ \xC3\xA9\x0E\x10";
    // The fixed seed repeats the same names on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937 random(20240601);
    // Gives an index from 0 to n - 1. n must be at least 1, as 0 - 1 would wrap round to the
    // largest size_t.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // About 200000 x 1/2 x 3/4 x 7/8 = 65,600 names carry an ending that was neither cut nor
    // extended, which places the count well inside the two limits checked at the end.
    std::size_t kept = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string name;
        for (std::size_t n = pick(7); n > 0; --n) name += alphabet[pick(alphabet.size())];
        // Random bytes alone seldom form an ending, so half of the names get one on purpose.
        if (pick(2) == 0) {
            // An ending, in mixed case, sometimes cut short or followed by one more byte.
            std::string ending(kKeepEndings[pick(kKeepEndings.size())]);
            for (char& c : ending)
                if (pick(2) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            // Drops the dot, turning ".mp3" into "mp3". The name may still match if the random
            // part happened to end in a dot, so the expected answer is computed and not assumed.
            if (pick(4) == 0) ending.erase(0, 1);
            // An extra byte does not always break the match: ".mp2" followed by "v" is ".mp2v",
            // another ending of the table.
            if (pick(8) == 0) ending += alphabet[pick(alphabet.size())];
            name += ending;
        }
        const bool expected = keeps_by_the_rule(name);
        kept += expected ? 1 : 0;
        // ASSERT stops at the first mismatch, which keeps a broken rule from printing thousands of
        // failures.
        ASSERT_EQ(kept_by_clean_up(name), expected) << '"' << name << '"';
    }
    // Both answers were tested often.
    EXPECT_GT(kept, 20000u);
    EXPECT_LT(kept, 180000u);
}

TEST(ExtraEndings, AreFoldedAndTakenAfterTheLastDotOnly) {
    // "FLAC" and "flac" fold to one entry, and "mp3" is dropped because the table has it already.
    const ExtraEndings extra({"FLAC", "m4a", "flac", "mp3", "Opus"});
    // Repeats and those of the 33 go: the walk takes those already.
    EXPECT_EQ(extra.extensions(), (std::vector<std::string>{"flac", "m4a", "opus"}));
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"a.flac", true},   {"a.FLAC", true},     {"a.Flac", true},   {"x.mp3.m4a", true}, {".opus", true},
        {"a.flac.txt", false}, {"aflac", false},  {"a.fla", false},   {"a.flacc", false},  {"a.mp3", false},
        {"a.", false},      {"flac", false},
    };
    for (const auto& c : cases) {
        // "a.mp3" gives false here although it is media: matches() answers for the extra endings
        // alone. The clean-up check below still keeps it through the table.
        EXPECT_EQ(extra.matches(c.name), c.matches) << c.name;
        // The clean-up keeps what the walk took, and the 33 as ever.
        EXPECT_EQ(kept_by_clean_up(native(std::string("/m/") + c.name), extra),
                  c.matches || kept_by_clean_up(native(std::string("/m/") + c.name)))
            << c.name;
    }
    EXPECT_FALSE(ExtraEndings().matches("a.flac"));
}

TEST(ExtraEndings, WordsAreShortAndHoldNoDotOrSeparator) {
    // The longest good word has 8 characters; the same word with a ninth is among the bad ones.
    for (const char* good : {"flac", "m4a", "3gp", "mp4-x", "a_b", "c++", "ABCDEFGH"}) EXPECT_TRUE(is_extension_word(good)) << good;
    for (const char* bad : {"", "fl.ac", "a/b", "a\\b", "fl ac", "ABCDEFGHI", "\xc3\xa9", "a*"})
        EXPECT_FALSE(is_extension_word(bad)) << bad;
}

TEST(CommonOtherMediaEndings, AreNamedWhateverTheCaseAndNoneIsOneOfThe33) {
    for (std::size_t i = 0; i < kCommonOtherMediaEndings.size(); ++i) {
        const std::string ending(kCommonOtherMediaEndings[i]);
        EXPECT_FALSE(is_media_name("a." + ending)) << ending;
        std::string upper = ending;
        // The cast to unsigned char matters because toupper() is undefined for negative values,
        // which a plain char may hold.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The answer is the ending's index in the list, so a match on the wrong row fails too.
        EXPECT_EQ(common_other_media_ending("Track 01." + upper), static_cast<int>(i)) << ending;
    }
    // "a.flac.jpg" is judged by its last ending, and "flac" has no dot. "a.mp3" gives -1 because
    // the main table covers it.
    for (const char* other : {"a.mp3", "a.jpg", "flac", "a.flac.jpg", "a.", "a.f", "a.m4aa", ".nfo"})
        EXPECT_EQ(common_other_media_ending(other), -1) << other;
}

TEST(AboutBoxOrder, IsTheSortedListOfPatterns) {
    const std::vector<std::string> expected = {
        "*.aif", "*.aiff", "*.asf", "*.au",   "*.avi",  "*.m1v",  "*.m2v", "*.m4e", "*.mid",
        "*.midi", "*.mov", "*.mp1", "*.mp2",  "*.mp2v", "*.mp3",  "*.mp4", "*.mpa", "*.mpe",
        "*.mpeg", "*.mpg", "*.mpga", "*.mpv", "*.mpv2", "*.ogg",  "*.ogm", "*.ra",  "*.ram",
        "*.rm",   "*.rmi", "*.rmp", "*.wav",  "*.wma",  "*.wmv"};
    // The table itself begins with "*.rm", so this order has to come from sorting. A shorter
    // pattern goes before one that continues it, as "*.aif" before "*.aiff".
    EXPECT_EQ(about_box_patterns(), expected);
}

}  // namespace
}  // namespace korimba
