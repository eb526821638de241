/*
 * Checks the text of an extended M3U list at two levels: the single #EXTINF line made from a
 * file's tags and path, and the whole list with its header, CR LF endings and counts. The first
 * test runs a table through extinf_line; the second builds a long list and its expected text side
 * by side, then compares runs on one and three threads byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativePaths.h"
#include "core/output/ExtendedM3u.h"

namespace korimba {
namespace {

using testing::native;

TEST(ExtinfLine, TellsTheLengthAndArtistDashTitleOrTheNameWithoutItsEnding) {
    const struct {
        const char* what;
        // Length, artist, title; an empty initializer must give the unknown length -1, as a
        // negative one does.
        FileTags tags;
        const char* path;
        const char* line;
    } cases[] = {
        {"both tags", {215, "Ann", "Song"}, "/m/01.mp3", "#EXTINF:215,Ann - Song"},
        {"a title alone", {3, "", "Song"}, "/m/01.mp3", "#EXTINF:3,Song"},
        {"an artist alone: the name as the title", {3, "Ann", ""}, "/m/01 Intro.mp3", "#EXTINF:3,Ann - 01 Intro"},
        {"no tags: the name without its ending", {}, "/m/a.b/01 Intro.flac", "#EXTINF:-1,01 Intro"},
        {"only the last ending goes", {}, "/m/x.mp3.mp3", "#EXTINF:-1,x.mp3"},
        {"a name that is all ending stays", {}, "/m/.mp3", "#EXTINF:-1,.mp3"},
        {"a length below zero is unknown", {-7, "", "T"}, "/m/t.mp3", "#EXTINF:-1,T"},
        {"a zero length is a length", {0, "", "T"}, "/m/t.mp3", "#EXTINF:0,T"},
        {"commas stay: only the first one counts", {1, "A, B", "C, D"}, "/m/t.mp3", "#EXTINF:1,A, B - C, D"},
        {"line breaks and controls become blanks", {1, "A\r\nB", "C\tD\x1b"}, "/m/t.mp3", "#EXTINF:1,A  B - C D"},
        {"blank tags are no tags", {1, "  ", " \n "}, "/m/Blank.mp3", "#EXTINF:1,Blank"},
        {"UTF-8 is kept as it is", {1, "\xe5\xae\x87\xe5\xa4\x9a\xe7\x94\xb0", "\xc3\xa9t\xc3\xa9"}, "/m/t.mp3",
         "#EXTINF:1,\xe5\xae\x87\xe5\xa4\x9a\xe7\x94\xb0 - \xc3\xa9t\xc3\xa9"},
    };
    for (const auto& c : cases) EXPECT_EQ(extinf_line(c.tags, native(c.path)), c.line) << c.what;
}

// The text is made in parts side by side: every part in its place, and an
// entry that cannot be a line left out with its #EXTINF line.
TEST(ExtendedListText, DescribesEachEntryThatFitsInOrderAcrossParts) {
    std::vector<std::string> lines;
    std::string expected = "#EXTM3U\r\n";
    for (int i = 0; i < 2500; ++i) {
        // Entries 7, 1007 and 2007 get a line break in their path, which would split the entry
        // over two lines; 2500 less these 3 leaves the 2497 expected below.
        const bool fits = i % 1000 != 7;
        lines.push_back("/m/" + std::to_string(i) + (fits ? ".mp3" : "\n.mp3"));
        if (fits) expected += "#EXTINF:" + std::to_string(i) + ",T\r\n" + lines.back() + "\r\n";
    }
    for (const unsigned threads : {1u, 3u}) {
        // The callback must get the index in `lines`, not a count of entries written: entry 8
        // stays #EXTINF:8 although 7 is left out.
        const ListText text = extended_list_text(
            lines, [](std::size_t i) { return "#EXTINF:" + std::to_string(i) + ",T"; }, threads);
        EXPECT_EQ(text.text, expected) << threads << " threads";
        EXPECT_EQ(text.written, 2497u);
        EXPECT_EQ(text.left_out, 3u);
    }
    // With no entries the header still stands, and the callback's "x" must not show up.
    EXPECT_EQ(extended_list_text({}, [](std::size_t) { return std::string("x"); }, 2).text, "#EXTM3U\r\n");
}

}  // namespace
}  // namespace korimba
