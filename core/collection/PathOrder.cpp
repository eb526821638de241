#include "core/collection/PathOrder.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/Text.h"

namespace korimba {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the common prefix of a and b. Paths in one list share long
// prefixes (the folders they are in), so eight bytes are compared at a time.
std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x = 0, y = 0;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Compares the digit runs at a[i] and b[j] by value and moves both past them.
int compare_digit_runs(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const std::size_t a_start = i, b_start = j;
    while (i < a.size() && is_digit(a[i])) ++i;
    while (j < b.size() && is_digit(b[j])) ++j;
    const std::size_t a_len = i - a_start, b_len = j - b_start;
    if (a_len != b_len) return a_len < b_len ? -1 : 1;
    for (std::size_t k = 0; k < a_len; ++k)
        if (a[a_start + k] != b[b_start + k]) return a[a_start + k] < b[b_start + k] ? -1 : 1;
    return 0;
}

}  // namespace

int compare_paths_loosely(std::string_view a, std::string_view b) {
    // Equal bytes compare equal under every rule, so skip the common prefix;
    // but back up to the start of a digit run cut by it, and to where the
    // run's leading zeros start.
    std::size_t start = common_prefix(a, b);
    while (start > 0 && is_digit(a[start - 1])) --start;

    std::size_t i = start, j = start;
    while (i < a.size() && j < b.size()) {
        const char x = a[i], y = b[j];
        if (x == '/' || y == '/') {
            if (x == y) {
                ++i;
                ++j;
                continue;
            }
            return x == '/' ? -1 : 1;  // that component ended first
        }
        if (is_digit(x) && is_digit(y)) {
            if (const int c = compare_digit_runs(a, i, b, j)) return c;
            continue;
        }
        const auto fx = static_cast<unsigned char>(fold_ascii(x));
        const auto fy = static_cast<unsigned char>(fold_ascii(y));
        if (fx != fy) return fx < fy ? -1 : 1;
        ++i;
        ++j;
    }
    if (i == a.size() && j == b.size()) return 0;
    return i == a.size() ? -1 : 1;  // the shorter one ran out of components or characters first
}

bool path_less(std::string_view a, std::string_view b) {
    if (const int c = compare_paths_loosely(a, b)) return c < 0;
    return a < b;
}

}  // namespace korimba
