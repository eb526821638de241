#pragma once
// ASCII case folding, the one definition that the platform layer and the core
// share: names are bytes, and only A-Z and a-z have a case here.

#include <string_view>

namespace korimba {

/// A-Z folded to a-z; every other byte unchanged.
constexpr char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// a-z raised to A-Z; every other byte unchanged.
constexpr char raise_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// True when `a` and `b` are equal with ASCII case ignored.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    return true;
}

/// True when `text` ends with `ending`, ASCII case ignored.
constexpr bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && equal_ignoring_ascii_case(text.substr(text.size() - ending.size()), ending);
}

}  // namespace korimba
