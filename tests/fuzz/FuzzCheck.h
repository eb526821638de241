#pragma once
// A property that a fuzz target found broken: says which, with the values
// concerned, and aborts, so that libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace korimba::fuzz {

/// A named value to show when a property breaks.
using Shown = std::pair<const char*, std::string_view>;

/// Prints `text` with every byte outside printable ASCII as \xHH.
inline void print_escaped(const Shown& shown) {
    std::fprintf(stderr, "  %s: \"", shown.first);
    for (const char c : shown.second) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02x", byte);
    }
    std::fprintf(stderr, "\"\n");
}

/// Aborts with `property` and the `shown` values unless `holds`.
inline void check(bool holds, const char* property, std::initializer_list<Shown> shown) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    for (const Shown& s : shown) print_escaped(s);
    std::abort();
}

}  // namespace korimba::fuzz
