/*
 * Ranks positions by time rather than moving the strings, then copies only the chosen entries out.
 */
#include "core/collection/NewestFirst.h"

#include <algorithm>
#include <numeric>

namespace korimba {

// `times` must be at least as long as `entries`: the comparison indexes it unchecked.
std::vector<std::string> newest_first(const std::vector<std::string>& entries, const std::vector<std::int64_t>& times,
                                      std::size_t count) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A larger count would put the partial sort's middle past the end.
    count = std::min(count, order.size());
    // The index breaks ties, so the order is total and the partial sort exact.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(),
                      [&times](std::size_t a, std::size_t b) { return times[a] != times[b] ? times[a] > times[b] : a < b; });
    std::vector<std::string> newest;
    newest.reserve(count);
    for (std::size_t i = 0; i < count; ++i) newest.push_back(entries[order[i]]);
    return newest;
}

}  // namespace korimba
