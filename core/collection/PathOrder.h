#pragma once
// The order of the candidate list.
//
// Paths are compared component by component (split at the system's separator,
// "/" or "\"); a path that runs out of components first sorts first. Within
// two components, wherever both
// stand at an ASCII digit the two whole digit runs are compared by value
// (leading zeros ignored; equal values go on after the runs); otherwise the
// bytes are compared with A-Z folded to a-z. A component that ends first sorts
// first. Paths equal under these rules are ordered by their exact bytes, so the
// order is total and exact duplicates always stand together.
//
//   "Track 2" < "Track 10",  "Album/x" < "Album 2/x",  "A" < "a"  (tie broken)

#include <string>
#include <string_view>
#include <vector>

namespace korimba {

/// -1, 0 or 1 under the rules above without the final tie-break.
int compare_paths_loosely(std::string_view a, std::string_view b);

/// The candidate list's strict total order.
bool path_less(std::string_view a, std::string_view b);

/// Sorts `paths` by path_less, as std::sort with path_less would, with far fewer
/// reads of the strings. A long list is sorted on up to `threads` threads (0:
/// chosen from its length and the CPUs the process may use).
void sort_paths(std::vector<std::string>& paths, unsigned threads = 0);

/// Merges `more` into `sorted`, both in path_less order, and empties `more`.
void merge_paths(std::vector<std::string>& sorted, std::vector<std::string>& more);

}  // namespace korimba
