#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/collection/CandidateList.h"
#include "NativePaths.h"
#include "core/collection/PathOrder.h"

namespace korimba {
namespace {

using testing::native;

TEST(PathOrder, ExamplesInOrder) {
    // Each entry sorts strictly before the next.
    const std::vector<std::string> ordered = {
        "/",
        "/Album",
        "/Album/Track 2.mp3",
        "/Album/Track 10.mp3",
        "/Album/track 11.mp3",
        "/Album 2/Track 1.mp3",
        "/album 10",
        "/b/a01.mp3",
        "/b/a1.mp3",    // equal value: the exact bytes decide, "0" < "1"
        "/b/a1b.mp3",
        "/b/a2",
        "/b/x",
        "/b/x/y",
        "/b/x.mp3",     // "x" ended first
        "/b/xa",
        "/B2",
        "/b10",
        "/c/A",
        "/c/a",         // equal but for case: bytes decide
        "/c/a b",
        "/c/a!",        // ' ' (0x20) < '!' (0x21)
        "/c/a0",        // a digit against a byte: compared as bytes
        "/c/a_",
        "/c/é",         // bytes above ASCII after every ASCII letter
        "/c/音楽",
    };
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        const std::string a = native(ordered[i]), b = native(ordered[i + 1]);
        EXPECT_TRUE(path_less(a, b)) << a << " < " << b;
        EXPECT_FALSE(path_less(b, a)) << b << " !< " << a;
    }
}

TEST(PathOrder, DigitRunsCompareByValueWhateverTheirLength) {
    EXPECT_TRUE(path_less("/x/9", "/x/10"));
    EXPECT_TRUE(path_less("/x/0009", "/x/10"));
    EXPECT_TRUE(path_less("/x/99999999999999999999999", "/x/100000000000000000000000"));
    EXPECT_EQ(compare_paths_loosely("/x/007b", "/x/7b"), 0);
    EXPECT_TRUE(path_less("/x/12a", "/x/12b"));
    EXPECT_TRUE(path_less("/x/a12", "/x/a13"));      // a run cut by the common prefix
    EXPECT_TRUE(path_less("/x/a120", "/x/a1200"));
}

// A strict weak ordering is what std::sort needs; check it on random paths
// made of the characters that matter: separators, digits, letters of both
// cases and a byte above ASCII.
TEST(PathOrder, IsAStrictTotalOrderOnRandomPaths) {
    std::mt19937 rng(20261220);
    const std::string alphabet = native("/0012aAbB .\xC3\xA9");
    std::uniform_int_distribution<int> length(0, 7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> paths(300);
    for (auto& p : paths) {
        const int n = length(rng);
        for (int i = 0; i < n; ++i) p += alphabet[pick(rng)];
    }
    for (const auto& a : paths) {
        EXPECT_FALSE(path_less(a, a));
        for (const auto& b : paths) {
            const bool ab = path_less(a, b), ba = path_less(b, a);
            ASSERT_FALSE(ab && ba) << a << " | " << b;
            if (!ab && !ba) {
                ASSERT_EQ(a, b) << "total: only equal texts tie";
            }
        }
    }
    for (const auto& a : paths)
        for (const auto& b : paths) {
            if (!path_less(a, b)) continue;
            for (const auto& c : paths)
                if (path_less(b, c)) {
                    ASSERT_TRUE(path_less(a, c)) << a << " < " << b << " < " << c;
                }
        }
}

TEST(CandidateList, StaysSortedAcrossInsertionsAndReads) {
    CandidateList list;
    list.insert("/m/b.mp3");
    list.insert("/m/a.mp3");
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/m/a.mp3", "/m/b.mp3"}));
    list.insert("/m/A.mp3");
    list.insert("/m/a.mp3");
    list.insert("/m/c.mp3");
    list.insert("/m/a.mp3");
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/m/A.mp3", "/m/a.mp3", "/m/a.mp3", "/m/a.mp3",
                                                        "/m/b.mp3", "/m/c.mp3"}));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.entries().empty());
}

TEST(CandidateList, AnyInsertionOrderGivesTheSameList) {
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i)
        paths.push_back("/lib/Artist " + std::to_string(i % 7) + "/Track " + std::to_string(i % 23) +
                        (i % 3 ? ".mp3" : ".MP3"));
    std::vector<std::string> expected = paths;
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return path_less(a, b); });

    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(paths.begin(), paths.end(), rng);
        CandidateList list;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            list.insert(paths[i]);
            if (i % 37 == 0) (void)list.entries();  // reads in between merge the pending part
        }
        EXPECT_EQ(list.entries(), expected);
    }
}

}  // namespace
}  // namespace korimba
