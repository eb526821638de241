/*
 * Checks the clean-up of a candidate list in two ways: against hand-written results for edge
 * cases, and against a literal erase loop on random lists. Entries reach the real code through
 * CandidateList::insert, are cleaned in place and read back with entries(), while the literal loop
 * works on a plain vector. Both must agree on what three passes leave behind, leftover duplicates
 * included.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/collection/CandidateList.h"
#include "core/collection/CleanUp.h"
#include "core/collection/MediaTypes.h"
#include "NativePaths.h"

namespace korimba {
namespace {

using testing::native;

// The clean-up loop written out literally, removals and all: what the linear
// version must reproduce exactly.
std::vector<std::string> three_passes_literally(std::vector<std::string> list) {
    int n = static_cast<int>(list.size());
    // Three passes do not empty every run: a pass removes one of each two equal neighbours, so 8
    // shrinks to 4, 2, 1, but 9 goes to 5, 3, 2 and keeps a duplicate.
    for (int pass = 0; pass < 3; ++pass) {
        int j = 0;
        while (j < n) {
            if (j + 1 < n && list[static_cast<std::size_t>(j + 1)] == list[static_cast<std::size_t>(j)]) {
                list.erase(list.begin() + j + 1);
                --n;
            }
            // After this erase the next entry slides into place j and ++j steps over it unseen, so
            // a run of failing entries also halves per pass. Folders 0 to 7 leave 1, 3, 5, 7, then
            // 3, 7, then 7; with seven folders nothing is left.
            if (!kept_by_clean_up(list[static_cast<std::size_t>(j)])) {
                list.erase(list.begin() + j);
                --n;
            }
            ++j;
        }
    }
    return list;
}

std::vector<std::string> clean(const std::vector<std::string>& entries) {
    CandidateList list;
    for (const auto& e : entries) list.insert(e);
    clean_up(list);
    return list.entries();
}

std::vector<std::string> repeat(const std::string& text, int k) { return std::vector<std::string>(static_cast<std::size_t>(k), text); }

std::vector<std::string> distinct_folders(int k) {
    std::vector<std::string> out;
    for (int i = 0; i < k; ++i) out.push_back("/m/folder" + std::to_string(i));
    return out;
}

TEST(CleanUp, EdgeCases) {
    struct Case {
        const char* what;
        std::vector<std::string> in, out;
    };
    const Case cases[] = {
        {"empty stays empty", {}, {}},
        {"only the empty text", {""}, {}},
        {"three equal media paths", repeat("/m/a.mp3", 3), {"/m/a.mp3"}},
        {"eight equal shrink to one", repeat("/m/a.mp3", 8), {"/m/a.mp3"}},
        {"nine equal leave two", repeat("/m/a.mp3", 9), repeat("/m/a.mp3", 2)},
        {"two equal folders both go", repeat("/m/Music", 2), {}},
        {"seven different folders go", distinct_folders(7), {}},
        {"eight different folders leave one", distinct_folders(8), {"/m/folder7"}},
        {"case variants both stay", {"/m/A.MP3", "/m/a.mp3"}, {"/m/A.MP3", "/m/a.mp3"}},
        {"kept and dropped endings",
         {"/", "/m/a.htm", "/m/b.mp3 ", "/m/c.MP3", "/m/list.m3u", "/m/notes.txt", "/m/root/"},
         {"/", "/m/c.MP3", "/m/list.m3u", "/m/notes.txt", "/m/root/"}},
        {"a folder and its files", {"/m/Album", "/m/Album/1.mp3", "/m/Album/1.mp3", "/m/Album/2.ogg"},
         {"/m/Album/1.mp3", "/m/Album/2.ogg"}},
    };
    for (const auto& c : cases) {
        // The input goes through insert here but straight into the literal loop below, so a case
        // should list its entries in the order the candidate list holds them.
        EXPECT_EQ(clean(native(c.in)), native(c.out)) << c.what;
        EXPECT_EQ(three_passes_literally(native(c.in)), native(c.out)) << c.what << " (literal)";
    }
}

TEST(CleanUp, OnePassHalvesARunOfEqualEntries) {
    std::vector<std::string> entries = repeat("/m/a.mp3", 3);
    clean_up_pass(entries);
    EXPECT_EQ(entries.size(), 2u);
    clean_up_pass(entries);
    EXPECT_EQ(entries.size(), 1u);
}

// Random sorted lists built to hit every branch: runs of equal entries, case
// variants that stand side by side, entries that fail the keep test (alone and
// in runs), and the empty text.
TEST(CleanUp, MatchesTheLiteralLoopOnRandomLists) {
    const std::vector<std::string> pool = native({
        "",         "/m/",        "/m/A",       "/m/a",       "/m/a.mp3",  "/m/A.MP3",  "/m/a.txt",
        "/m/b",     "/m/b.htm",   "/m/b.ogg",   "/m/c.mp3 ",  "/m/c.m3u",  "/m/d",      "/m/e.wav",
    });
    std::mt19937 rng(1000);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> size(0, 40), run(1, 10);
    for (int round = 0; round < 3000; ++round) {
        CandidateList list;
        const int groups = size(rng);
        for (int g = 0; g < groups; ++g) {
            const auto& text = pool[pick(rng)];
            // run(rng) / 3 is 0 to 3 and the loop includes 0, so a group adds one to four copies;
            // groups that pick the same text add up to longer runs.
            for (int r = run(rng) / 3; r >= 0; --r) list.insert(text);
        }
        // Copied before clean_up changes the list in place, and taken from the list so that the
        // literal loop starts from the same order.
        const std::vector<std::string> before = list.entries();
        clean_up(list);
        ASSERT_EQ(list.entries(), three_passes_literally(before)) << "round " << round;
    }
}

}  // namespace
}  // namespace korimba
