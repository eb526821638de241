// The hand-over message: written and read back whole, however it arrives;
// one that says it is larger than the limit is refused before its bytes come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/windowing/HandOver.h"

namespace korimba {
namespace {

using State = HandOverReader::State;

// Gives the four bytes of n, most significant first: 7 becomes 00 00 00 07. The braced list builds
// the string byte by byte, so zero bytes stay in it and its length is four for every n.
std::string big_endian(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 8) & 0xFF),
            static_cast<char>(n & 0xFF)};
}

TEST(HandOver, TheMessageIsTheLengthsAndBytesInOrder) {
    // The explicit length 3 keeps the zero byte inside the last argument; the bare literal would
    // end at "x".
    const HandOver h{"/home/u", {"a", "", std::string("x\0y", 3)}};
    // The second number is the count of arguments. In all 4+7, 4, 4+1, 4+0 and 4+3 bytes, so 31.
    const std::string expected = big_endian(7) + "/home/u" + big_endian(3) + big_endian(1) + "a" + big_endian(0) +
                                 big_endian(3) + std::string("x\0y", 3);
    EXPECT_EQ(hand_over_message(h), expected);
    EXPECT_EQ(hand_over_size(h), expected.size());
}

TEST(HandOver, ReadsBackWhatWasWrittenInAnyPieces) {
    const HandOver cases[] = {
        {"", {}},
        {"/", {"曲/歌.mp3", std::string("raw\xff", 4), ""}},
        {"/w", std::vector<std::string>(300, "/music/album/track.mp3")},
    };
    for (const auto& h : cases) {
        const std::string message = hand_over_message(h) + "c";  // the confirmation follows
        // Pieces of 1 and 3 bytes cut through the four-byte lengths; the last size hands over
        // everything at once, with the "c" behind it.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, message.size()}) {
            SCOPED_TRACE(piece);
            HandOverReader reader;
            std::size_t at = 0, used = 0;
            State state = State::Reading;
            while (state == State::Reading && at < message.size()) {
                state = reader.feed(std::string_view(message).substr(at, piece), used);
                // Moves on by what the reader took, not by the piece offered, since it stops at
                // the message's end even when a piece goes further.
                at += used;
            }
            ASSERT_EQ(state, State::Complete);
            EXPECT_EQ(message.substr(at), "c") << "the byte after the message is left";
            EXPECT_EQ(reader.take(), h);
        }
    }
}

TEST(HandOver, AMessageThatSaysItIsTooLargeIsRefusedAtOnce) {
    // Each start holds the numbers that decide and not the bytes they announce. The 8 is the two
    // four-byte numbers around the folder: its length and the argument count.
    const struct {
        const char* what;
        std::string start;
        State state;
    } cases[] = {
        {"a working folder of 200 MB", big_endian(200u << 20), State::TooLarge},
        {"a working folder one byte past the limit",
         big_endian(static_cast<std::uint32_t>(kMostHandOverBytes - 8 + 1)) , State::TooLarge},
        {"17 million arguments", big_endian(1) + "/" + big_endian(17u << 20), State::TooLarge},
        // Each path costs the running instance work and memory, an empty one too.
        {"a million empty arguments", big_endian(1) + "/" + big_endian(1000000), State::TooLarge},
        {"an argument of 4 GB", big_endian(1) + "/" + big_endian(1) + big_endian(0xFFFFFFF0u), State::TooLarge},
        {"a null argument list", big_endian(1) + "/" + big_endian(0xFFFFFFFFu), State::Malformed},
    };
    for (const auto& c : cases) {
        HandOverReader reader;
        std::size_t used = 0;
        EXPECT_EQ(reader.feed(c.start, used), c.state) << c.what;
        // The refusal is final: feeding again gives the same state and takes no byte.
        EXPECT_EQ(reader.feed("more", used), c.state) << c.what;
        EXPECT_EQ(used, 0u) << c.what << ": nothing more is read";
    }
    // What the limit is there for still fits: 100,000 paths of 600 bytes.
    EXPECT_LE(hand_over_cost({std::string(4096, 'w'), std::vector<std::string>(100000, std::string(600, 'p'))}),
              kMostHandOverBytes);
    // The size here is 4+2+4+4+5 = 19 bytes, and the path cost is added twice, as the empty
    // argument counts too.
    EXPECT_EQ(hand_over_cost({"/w", {"", "a"}}), hand_over_size({"/w", {"", "a"}}) + 2 * kHandOverPathCost);
    // Exactly at the limit it is taken.
    HandOverReader reader;
    std::size_t used = 0;
    // With the two four-byte numbers and no arguments this comes to kMostHandOverBytes exactly.
    const std::string cwd(kMostHandOverBytes - 8, 'x');
    EXPECT_EQ(reader.feed(big_endian(static_cast<std::uint32_t>(cwd.size())) + cwd + big_endian(0), used), State::Complete);
}

}  // namespace
}  // namespace korimba
