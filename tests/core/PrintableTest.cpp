/*
 * Table-driven checks of how text is made fit to show in a message. Each row holds a label, an
 * input and the exact text expected, and a loop compares them, printing the label when a row
 * fails. The first table covers the replacement of single characters and bytes, the second the
 * limit on length that is applied together with it.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/text/Printable.h"

namespace korimba {
namespace {

using namespace std::string_literals;

TEST(Printable, ShowsWhatCouldGarbleOrDisguiseAMessageAsQuestionMarks) {
    struct Case {
        const char* what;
        // Rows with an embedded NUL need the s suffix, since a std::string built from a plain
        // literal ends at the first NUL.
        std::string text, shown;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x7F" "b"
    // joined up would read as the single escape \x7Fb.
    const Case cases[] = {
        {"plain ASCII", "/home/u/Music/01 intro.mp3", "/home/u/Music/01 intro.mp3"},
        {"Japanese passes unchanged", "設定ファイルを読み込めませんでした。/音楽/お気に入り.m3u",
         "設定ファイルを読み込めませんでした。/音楽/お気に入り.m3u"},
        {"other scripts and a four-byte character", "Ωmega/naïve/😀.mp3", "Ωmega/naïve/😀.mp3"},
        {"the last code points before and after the C1 range", "\x7E\xC2\xA0", "\x7E\xC2\xA0"},
        {"C0 controls, one each", "a\nb\x1b[31m\tc\rd", "a?b?[31m?c?d"},
        {"NUL", "nul\0.m3u"s, "nul?.m3u"},
        {"DEL", "a\x7F" "b", "a?b"},
        {"C1 controls, one per character", "x\xC2\x80y\xC2\x9B" "31mz\xC2\x9F", "x?y?31mz?"},
        {"bidirectional overrides and embeddings", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE" "3pm.exe",
         "?????3pm.exe"},
        {"bidirectional isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "????"},
        {"the neighbours of those ranges stay", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
         "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a?b?"},
        {"a stray continuation byte", "a\x80" "b", "a?b"},
        {"bytes that start nothing", "\xC0\xC1\xF5\xFF", "????"},
        {"Latin-1 names, one per byte", "caf\xE9 \xE0 la.mp3", "caf? ? la.mp3"},
        {"a sequence cut short by the end", "曲\xE6\x9B", "曲??"},
        {"a sequence cut short by ASCII", "\xE6\x9B" "a", "??a"},
        {"overlong two-byte slash", "\xC0\xAF", "??"},
        {"overlong three-byte slash", "\xE0\x80\xAF", "???"},
        {"overlong four-byte NUL", "\xF0\x80\x80\x80", "????"},
        {"overlong C1 control", "\xE0\x82\x9B", "???"},
        {"a UTF-16 surrogate", "\xED\xA0\x80", "???"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"the largest code point stays", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown) << c.what;
        EXPECT_EQ(printable(c.shown), c.shown) << c.what << ": cleaning twice changes nothing more";
    }
}

TEST(QuotedValue, IsCutAfterItsMostCharactersAndCleaned) {
    const std::string kana = "曲";
    const struct {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"short: as printable() gives it", "a\x01" "b", "a?b"},
        {"exactly the most", std::string(kMostQuoted, 'x'), std::string(kMostQuoted, 'x')},
        {"one more", std::string(kMostQuoted + 1, 'x'), std::string(kMostQuoted, 'x') + "…"},
        {"a megabyte", std::string(1 << 20, 'x'), std::string(kMostQuoted, 'x') + "…"},
        {"counted in characters, never cut inside one", [&] {
             std::string t;
             // The <= gives kMostQuoted + 1 characters, just enough to force a cut. Each takes
             // three bytes in UTF-8, so a limit counted in bytes would fail this row.
             for (std::size_t i = 0; i <= kMostQuoted; ++i) t += kana;
             return t;
         }(), [&] {
             std::string t;
             for (std::size_t i = 0; i < kMostQuoted; ++i) t += kana;
             // The ellipsis comes on top of the kMostQuoted characters and isn't counted among
             // them.
             return t + "…";
         }()},
        {"stray bytes count one each", std::string(kMostQuoted + 5, '\xff'), std::string(kMostQuoted, '?') + "…"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_value(c.text), c.shown) << c.what;
}

}  // namespace
}  // namespace korimba
