#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/collection/FileFinder.h"
#include "core/text/Text.h"
#include "TempTree.h"

namespace korimba {
namespace {

// The finder decides most names by their last byte before any full match;
// whatever the pattern, its reports must be exactly those of the wildcard
// match, one per matching pattern, in pattern order.
TEST(FinderPatterns, ReportExactlyWhatTheWildcardMatchAccepts) {
    const std::vector<std::string> names = {
        "a.mp3", "B.MP3", "c.Mp3", "d.mp3x", "emp3", ".mp3", "f.mp2v", "g.mp2", "h.m4a",
        "Song", "SONG", "x", "音楽.mp3", "end.OGG", "q.m?3",
    };
    const std::vector<std::string> patterns = {
        "*.mp3", "*.MP2", "*.mp2v", "*.m?3", "*3", "s*G", "*o*g", "?.mp3", "*", "x", "*.OGG", "*.?p3",
    };
    testing::TempTree tree;
    for (const auto& n : names) tree.file(n);

    for (const auto& pattern : patterns) {
        FileFinder finder;
        std::vector<std::string> found;
        finder.on_found = [&](const std::string& p) { found.push_back(p); };
        finder.set_patterns({pattern});
        finder.search(tree.root());
        std::sort(found.begin(), found.end());

        std::vector<std::string> expected;
        for (const auto& n : names)
            if (wildcard_match(pattern, n)) expected.push_back(tree.path(n));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "pattern " << pattern;
    }

    FileFinder finder;
    std::vector<std::string> found;
    finder.on_found = [&](const std::string& p) { found.push_back(p); };
    finder.set_patterns(patterns);
    tree.folder("only");
    tree.file("only/Song.mp3");
    finder.search(tree.path("only"));
    std::vector<std::string> expected;
    for (const auto& pattern : patterns)
        if (wildcard_match(pattern, "Song.mp3")) expected.push_back(tree.path("only/Song.mp3"));
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace korimba
