#pragma once
// Inputs shared by the micro-benchmarks: realistic full paths, planned once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korimba::bench {

/// The full paths of the files of a planned library of about `count` files
/// (seed 1) under a typical music folder, in the order the plan lists them:
/// folder by folder, as a walk reports them.
const std::vector<std::string>& planned_paths(std::size_t count);

/// `paths` in an order drawn from `seed` (the same everywhere).
std::vector<std::string> shuffled(std::vector<std::string> paths, std::uint64_t seed);

/// `paths` as a walk reports them: folder by folder, but within each folder in
/// an order drawn from `seed`, as a listing in hash order gives them.
std::vector<std::string> in_walk_order(std::vector<std::string> paths, std::uint64_t seed);

}  // namespace korimba::bench
