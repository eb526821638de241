/*
 * Makes repeatable path lists for benchmarks. planned_paths gives a cached list, while shuffled
 * and in_walk_order reorder a copy taken by value, as a whole or folder by folder, so the cached
 * list stays as it was.
 */
#include "bench/BenchInputs.h"

#include <map>
#include <random>
#include <string_view>
#include <utility>

#include "bench/SyntheticLibrary.h"

namespace korimba::bench {

const std::vector<std::string>& planned_paths(std::size_t count) {
    static std::map<std::size_t, std::vector<std::string>> planned;
    // A std::map keeps its elements in place when others are added, so references returned earlier
    // stay valid.
    auto& paths = planned[count];
    if (paths.empty()) {
        const SyntheticLibrary library(count, 1);
        paths.reserve(library.file_count());
        for (const auto& e : library.entries())
            if (e.kind != LibraryEntry::Kind::Folder) paths.push_back("/home/user/Music/" + e.path);
    }
    return paths;
}

namespace {

// Fisher-Yates on the engine's raw output: std::shuffle's order is the library's own.
template <class It>
void shuffle_range(It first, It last, std::mt19937_64& engine) {
    // Each round swaps the last open place with one of the first n, itself included; with n = 3
    // the index is 0, 1 or 2. The same seed thus gives the same order.
    for (auto n = static_cast<std::size_t>(last - first); n > 1; --n)
        std::swap(first[static_cast<std::ptrdiff_t>(n - 1)], first[static_cast<std::ptrdiff_t>(engine() % n)]);
}

std::string_view folder_of(const std::string& path) {
    // Without a slash rfind gives npos, and the whole path counts as its folder.
    return std::string_view(path).substr(0, path.rfind('/'));
}

}  // namespace

std::vector<std::string> shuffled(std::vector<std::string> paths, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    shuffle_range(paths.begin(), paths.end(), engine);
    return paths;
}

std::vector<std::string> in_walk_order(std::vector<std::string> paths, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    auto first = paths.begin();
    while (first != paths.end()) {
        // A view into the first path's own text, so it is used only to find the end of the run;
        // the shuffle then moves the strings.
        const std::string_view folder = folder_of(*first);
        auto last = first;
        while (last != paths.end() && folder_of(*last) == folder) ++last;
        // Only neighbouring paths of one folder form a run: folders a, a, b, a give three runs,
        // and the last a is not mixed with the first two.
        shuffle_range(first, last, engine);
        first = last;
    }
    return paths;
}

}  // namespace korimba::bench
