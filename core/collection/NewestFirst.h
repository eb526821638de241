#pragma once
// A recently-added list is read from the top: the newest entries first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korimba {

/// The `count` newest of `entries` (which are in path order), newest first;
/// entries of the same time keep their path order. `times[i]` is the time
/// of `entries[i]`.
std::vector<std::string> newest_first(const std::vector<std::string>& entries, const std::vector<std::int64_t>& times,
                                      std::size_t count);

}  // namespace korimba
