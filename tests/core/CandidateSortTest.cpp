// sort_paths against std::sort with path_less, on batches built to meet the
// places where an order key could go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/collection/CandidateList.h"
#include "core/collection/PathOrder.h"
#include "platform/NativePath.h"

namespace korimba {
namespace {

std::vector<std::string> sorted_by_path_less(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return path_less(a, b); });
    return paths;
}

// Where two lists first differ, with the paths on both sides.
std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual) {
    if (expected == actual) return "";
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    std::string text = "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
                       ", first difference at " + std::to_string(i);
    if (i < expected.size()) text += "\n  expected " + testing::PrintToString(expected[i]);
    if (i < actual.size()) text += "\n  actual   " + testing::PrintToString(actual[i]);
    return text;
}

// Random paths made of the pieces that matter to the order: separators, digit
// runs (leading zeros, runs around the seven digits a key holds, runs of
// hundreds of digits, runs of zeros), letters in both cases, the bytes around
// "/" and the digits, bytes 00 to 02 (a name holds no 00, but the list takes
// any text) and bytes above ASCII. Paths of a batch share a stem (which may
// end inside a digit run) and folders drawn from a small pool, and some are
// copies, prefixes, extensions or case and zero variants of others.
class HardPaths {
public:
    explicit HardPaths(unsigned seed) : rng_(seed) {}

    std::vector<std::string> batch(std::size_t size) {
        static const std::vector<std::string> stems = {
            "", "/", "/home/user/Music/", "/m/Track 1", "/m/00", "/m/a0/b", "x", "/M/Ab\x01"};
        const std::string stem = stems[pick(stems.size())];
        std::vector<std::string> folders(1 + pick(6));
        for (auto& folder : folders) folder = pieces(1 + pick(4)) + "/";

        std::vector<std::string> paths;
        while (paths.size() < size) {
            if (!paths.empty() && pick(5) == 0) {
                paths.push_back(variant(paths[pick(paths.size())]));
                continue;
            }
            std::string path = stem;
            for (std::size_t depth = pick(4); depth > 0; --depth) path += folders[pick(folders.size())];
            path += pieces(pick(6));
            paths.push_back(path);
        }
        // Components end at the system's separator, so that is what the paths hold.
        for (auto& path : paths)
            for (char& c : path)
                if (c == '/') c = platform::kNativeSeparator;
        return paths;
    }

private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string digits(std::size_t count, bool leading_zero_allowed) {
        std::string run;
        for (std::size_t i = 0; i < count; ++i)
            run += static_cast<char>('0' + ((i == 0 && !leading_zero_allowed) ? 1 + pick(9) : pick(10)));
        return run;
    }

    std::string digit_run() {
        const std::string zeros(pick(4), '0');
        switch (pick(6)) {
            case 0:
                return zeros + "0";
            case 1:
                return zeros + digits(7, false);  // a run's header and digits just fill a key
            case 2:
                return zeros + digits(8, false);  // one digit too many for a key
            case 3:
                return zeros + digits(250 + pick(20), false);
            default:
                return zeros + digits(1 + pick(3), false);
        }
    }

    std::string pieces(std::size_t count) {
        static const std::vector<std::string> bytes = {"a",
                                                       "A",
                                                       "b",
                                                       "B",
                                                       "z",
                                                       "Z",
                                                       " ",
                                                       "!",
                                                       ".",
                                                       "-",
                                                       "_",
                                                       "~",
                                                       "[",
                                                       "`",
                                                       "{",
                                                       "/",
                                                       ":",
                                                       "@",
                                                       "\x01",
                                                       "\x02",
                                                       std::string(1, '\0'),
                                                       "\x7F",
                                                       "\x80",
                                                       "\xC3\xA9",
                                                       "\xE9\x9F\xB3",
                                                       "\xFF"};
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += pick(3) == 0 ? digit_run() : bytes[pick(bytes.size())];
        return text;
    }

    std::string variant(std::string path) {
        switch (pick(5)) {
            case 0:
                return path;  // an exact copy
            case 1:
                return path.substr(0, pick(path.size() + 1));  // a prefix
            case 2:
                return path + pieces(1 + pick(3));  // an extension
            case 3:                                 // another case
                for (char& c : path)
                    if (pick(2) == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                        c = static_cast<char>(c ^ 0x20);
                return path;
            default: {  // another number of leading zeros
                const auto digit = path.find_first_of("0123456789");
                return digit == std::string::npos ? path : path.insert(digit, std::string(1 + pick(2), '0'));
            }
        }
    }

    std::mt19937 rng_;
};

TEST(SortPaths, GivesPathLessOrderOnHardBatches) {
    HardPaths generate(20260101);
    for (int round = 0; round < 600; ++round) {
        const std::size_t size = round < 100 ? static_cast<std::size_t>(round % 8) : 20 + round % 300;
        std::vector<std::string> paths = generate.batch(size);
        const std::vector<std::string> expected = sorted_by_path_less(paths);
        sort_paths(paths, 1);
        ASSERT_EQ(first_difference(expected, paths), "") << "round " << round;
    }
}

// Long lists are cut into parts of the final order for several threads; the
// cuts must fall between the right paths, also among many equal ones.
TEST(SortPaths, GivesTheSameOrderOnAnyNumberOfThreads) {
    HardPaths generate(7);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> batch = generate.batch(6000);
        if (round == 2) batch.insert(batch.end(), 9000, batch[17]);  // a run longer than a part
        const std::vector<std::string> expected = sorted_by_path_less(batch);
        for (const unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
            std::vector<std::string> paths = batch;
            sort_paths(paths, threads);
            ASSERT_EQ(first_difference(expected, paths), "")
                << "round " << round << ", " << threads << " threads";
        }
    }
}

TEST(SortPaths, SmallAndUniformLists) {
    const std::string long_run(300, '7');
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"/only"},
        {"/b", "/a"},
        {"/same", "/same", "/same"},
        {"/c/A", "/c/a", "/C/a", "/c/A"},
        {"/x/" + long_run + "8", "/x/" + long_run + "7", "/x/0" + long_run + "7", "/x/" + long_run},
        {"/x/12345678", "/x/1234567", "/x/12345679", "/x/012345678", "/x/9999999"},
        {"/a\x01", "/a\x02", "/a", "/a/", "/a\x01/b", std::string("/a\0", 3), "/a "},
    };
    for (const auto& list : cases) {
        std::vector<std::string> paths = list;
        sort_paths(paths);
        EXPECT_EQ(first_difference(sorted_by_path_less(list), paths), "") << testing::PrintToString(list);
    }
}

TEST(MergePaths, KeepsThePathLessOrderAndEmptiesTheSecondList) {
    struct Case {
        std::vector<std::string> sorted, more;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{"/a", "/b"}, {}},
        {{}, {"/a", "/b"}},
        {{"/a", "/c/x", "/c/x", "/d"}, {"/b", "/c/x", "/e"}},  // interleaved, with equal entries
        {{"/a 2", "/a 10"}, {"/A 2", "/a 02", "/a 3"}},
        {{"/m/1", "/m/2"}, {"/a", "/b"}},  // all before
        {{"/a", "/b"}, {"/m/1", "/m/2"}},  // all after
    };
    for (const auto& c : cases) {
        std::vector<std::string> sorted = c.sorted, more = c.more, all = c.sorted;
        all.insert(all.end(), c.more.begin(), c.more.end());
        merge_paths(sorted, more);
        EXPECT_EQ(first_difference(sorted_by_path_less(all), sorted), "") << testing::PrintToString(all);
        EXPECT_TRUE(more.empty());
    }
}

// Reads between insertions merge each new batch into the sorted part.
TEST(CandidateList, EveryMixOfReadsAndInsertionsGivesThePathLessOrder) {
    HardPaths generate(99);
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const std::vector<std::string> all = generate.batch(400);
        CandidateList list;
        std::size_t begin = 0;
        if (round % 4 == 0) {  // what the clean-up leaves: a sorted list put back whole
            begin = 100;
            list.replace_sorted(sorted_by_path_less({all.begin(), all.begin() + 100}));
        }
        for (std::size_t i = begin; i < all.size(); ++i) {
            list.insert(all[i]);
            if (rng() % 50 == 0) (void)list.entries();
        }
        ASSERT_EQ(first_difference(sorted_by_path_less(all), list.entries()), "") << "round " << round;
    }
}

}  // namespace
}  // namespace korimba
