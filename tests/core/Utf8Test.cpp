/*
 * Checks the UTF-8 decoder under its three rules with one table of byte sequences. Each row gives
 * the length every rule must take, and the loop tries all three on it, together with the helper
 * that never returns zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace korimba::platform {
namespace {

TEST(Utf8, EachRuleTakesItsOwnSequences) {
    struct Case {
        const char* what;
        std::string bytes;
        char32_t code_point;  // under each rule that takes it
        std::size_t strict, structural, wtf8;  // the length taken; 0: none
    };
    // Structural goes by the shape of three and four bytes and so takes surrogates, overlong forms
    // and 0x110000; Wtf8 adds only surrogates to Strict. For ED A0 80 the payload bits are D, 20
    // and 00, which make 0xD800.
    const Case cases[] = {
        {"ASCII", "a", U'a', 1, 1, 1},
        {"two bytes", "\xC3\xA9", U'é', 2, 2, 2},
        {"three bytes", "\xE6\x9B\xB2", U'曲', 3, 3, 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'😀', 4, 4, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, 4, 4},
        {"past the last code point", "\xF4\x90\x80\x80", 0x110000, 0, 4, 0},
        {"an encoded surrogate", "\xED\xA0\x80", 0xD800, 0, 3, 3},
        {"an overlong three-byte NUL", "\xE0\x80\x80", 0, 0, 3, 0},
        {"an overlong four-byte form", "\xF0\x80\x80\x80", 0, 0, 4, 0},
        {"an overlong two-byte NUL", "\xC0\x80", 0, 0, 0, 0},
        {"a lead byte past F4", "\xF5\x80\x80\x80", 0, 0, 0, 0},
        {"a lone continuation byte", "\x80", 0, 0, 0, 0},
        {"a sequence cut off", "\xE6\x9B", 0, 0, 0, 0},
        {"a sequence broken by ASCII", "\xE6" "a\xB2", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::pair<Utf8Rule, std::size_t> rules[] = {
            {Utf8Rule::Strict, c.strict}, {Utf8Rule::Structural, c.structural}, {Utf8Rule::Wtf8, c.wtf8}};
        for (const auto& [rule, length] : rules) {
            const Utf8Char got = decode_utf8(c.bytes, 0, rule);
            EXPECT_EQ(got.length, length) << static_cast<int>(rule);
            // A refused sequence has no code point to compare.
            if (length != 0) {
                EXPECT_EQ(got.code_point, c.code_point) << static_cast<int>(rule);
            }
            // One byte for a refused sequence keeps a loop that advances by this length moving.
            EXPECT_EQ(utf8_length_or_one(c.bytes, 0, rule), length == 0 ? 1 : length);
        }
    }
    // Read at an offset, the text before does not count.
    EXPECT_EQ(decode_utf8("ab\xC3\xA9", 2, Utf8Rule::Strict).code_point, U'é');
}

}  // namespace
}  // namespace korimba::platform
