#include "core/collection/PathOrder.h"

#include "core/text/Text.h"

namespace korimba {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    std::size_t start = 0;
    const std::size_t limit = a.size() < b.size() ? a.size() : b.size();
    while (start < limit && a[start] == b[start]) ++start;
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
