#include <gtest/gtest.h>

#include "platform/Encoding.h"

namespace korimba::platform {
namespace {

TEST(Encoding, Utf8AndThePlainCLocaleAreTheIdentity) {
    const std::string bytes = "/音楽/a\xFF\xFE.mp3";  // no valid UTF-8 in the middle
    for (const char* name : {"UTF-8", "utf8", "ANSI_X3.4-1968"}) {
        const Encoding e(name);
        EXPECT_TRUE(e.is_utf8()) << name;
        EXPECT_EQ(e.to_system(bytes), bytes) << name;
        EXPECT_EQ(e.from_system(bytes), bytes) << name;
        EXPECT_EQ(e.html_charset(), "UTF-8") << name;
    }
}

TEST(Encoding, ShiftJisConvertsBothWays) {
    const Encoding sjis("SHIFT_JIS");
    EXPECT_FALSE(sjis.is_utf8());
    EXPECT_EQ(sjis.html_charset(), "x-sjis");
    const std::string utf8 = "ファイル名 a.mp3\r\n";
    const std::string expected = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC a.mp3\r\n";
    EXPECT_EQ(sjis.to_system(utf8), expected);
    EXPECT_EQ(sjis.from_system(expected), utf8);
}

TEST(Encoding, WhatShiftJisCannotHoldBecomesAQuestionMark) {
    const Encoding sjis("SHIFT_JIS");
    EXPECT_EQ(sjis.to_system("a😀b"), "a?b");
    // Bytes that are no UTF-8 came from the file system and pass unchanged.
    EXPECT_EQ(sjis.to_system("a\xFF" "b"), "a\xFF" "b");
    // A text cut off inside a character keeps its last bytes.
    EXPECT_EQ(sjis.to_system("a\xE3\x83"), "a\xE3\x83");
}

TEST(Encoding, HoldsTellsWhetherEveryCharacterHasAForm) {
    const Encoding sjis("SHIFT_JIS");
    struct Case {
        const char* text;
        bool held;
    };
    for (const Case& c : {Case{"", true}, Case{"/音楽/ファイル a?.mp3", true}, Case{"a😀b", false},
                          Case{"한국어", false}, Case{"a\xFF" "b", true}, Case{"a\xE3\x83", true}}) {
        EXPECT_EQ(sjis.holds(c.text), c.held) << c.text;
        EXPECT_EQ(sjis.to_system(c.text).find('?') == std::string::npos || std::string(c.text).find('?') != std::string::npos,
                  c.held)
            << c.text;
    }
    EXPECT_TRUE(Encoding("UTF-8").holds("a😀b"));
}

TEST(Encoding, WhatTheEncodingLacksCanBecomeACharacterReference) {
    const Encoding sjis("SHIFT_JIS");
    EXPECT_EQ(sjis.to_system("音😀é", Unheld::CharacterReference), "\x89\xB9&#128512;&#233;");
    EXPECT_EQ(sjis.to_system("a\xFF", Unheld::CharacterReference), "a\xFF");
    EXPECT_EQ(Encoding("UTF-8").to_system("😀", Unheld::CharacterReference), "😀");
}

TEST(Encoding, BytesThatAreNoWellFormedUtf8AreKeptNotReferenced) {
    // An encoded surrogate and an overlong NUL name no character: their bytes
    // pass as a name's own, never as "&#55296;" or "&#0;", on both systems.
    const Encoding sjis("SHIFT_JIS");
    for (const std::string& bytes : {std::string("a\xED\xA0\x80" "b"), std::string("a\xE0\x80\x80" "b")}) {
        EXPECT_EQ(sjis.to_system(bytes, Unheld::CharacterReference), bytes);
        EXPECT_EQ(sjis.to_system(bytes), bytes);
        EXPECT_TRUE(sjis.holds(bytes));
    }
}

TEST(Encoding, ALongTextConvertsWholeAcrossItsPieces) {
    // Far longer than one piece of the conversion, with characters and foreign bytes on the way.
    const Encoding sjis("SHIFT_JIS");
    std::string utf8, expected, back;
    for (int i = 0; i < 20000; ++i) {
        const bool odd = i % 1000 == 999;
        utf8 += odd ? "ファイル名 \xFF😀.mp3\r\n" : "ファイル名 a.mp3\r\n";
        expected += odd ? "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC \xFF?.mp3\r\n"
                        : "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC a.mp3\r\n";
        back += odd ? "ファイル名 \xFF?.mp3\r\n" : "ファイル名 a.mp3\r\n";
    }
    EXPECT_EQ(sjis.to_system(utf8), expected);
    EXPECT_EQ(sjis.from_system(expected), back);
}

TEST(Encoding, CharsetNamesOfOtherEncodings) {
    EXPECT_EQ(Encoding("CP932").html_charset(), "x-sjis");
    EXPECT_EQ(Encoding("EUC-JP").html_charset(), "EUC-JP");
}

TEST(Encoding, TheSystemEncodingOnThisMachineIsUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows writes in its ANSI code page, which the Windows platform suite checks";
#endif
    // Linux systems run UTF-8 locales (or the plain C locale).
    EXPECT_TRUE(Encoding::system().is_utf8()) << Encoding::system().codeset();
}

}  // namespace
}  // namespace korimba::platform
