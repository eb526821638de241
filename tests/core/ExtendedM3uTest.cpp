#include <gtest/gtest.h>

#include <string>

#include "NativePaths.h"
#include "core/output/ExtendedM3u.h"

namespace korimba {
namespace {

using testing::native;

TEST(ExtinfLine, TellsTheLengthAndArtistDashTitleOrTheNameWithoutItsEnding) {
    const struct {
        const char* what;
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

}  // namespace
}  // namespace korimba
