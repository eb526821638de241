#include "core/text/Printable.h"

#include <cstddef>

#include "platform/Utf8.h"

namespace korimba {
namespace {

bool garbles_display(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Char d = platform::decode_utf8(text, i, platform::Utf8Rule::Strict);
        if (d.length == 0) {
            // A byte that starts no valid sequence stands alone; the bytes
            // after it are looked at afresh.
            out += '?';
            ++i;
        } else {
            out += garbles_display(d.code_point) ? std::string_view("?") : text.substr(i, d.length);
            i += d.length;
        }
    }
    return out;
}

std::string quoted_value(std::string_view text) {
    std::size_t characters = 0;
    std::size_t i = 0;
    // A character is a valid sequence or one stray byte, as printable() counts them.
    while (i < text.size() && characters < kMostQuoted) {
        i += platform::utf8_length_or_one(text, i, platform::Utf8Rule::Strict);
        ++characters;
    }
    if (i >= text.size()) return printable(text);
    return printable(text.substr(0, i)) + "…";
}

}  // namespace korimba
