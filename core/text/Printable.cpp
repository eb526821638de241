#include "core/text/Printable.h"

#include <cstddef>

namespace korimba {
namespace {

struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;  ///< 0: the byte at the start is no valid sequence's start
};

// The strict UTF-8 sequence at text[i]: shortest form only, no surrogates,
// nothing past U+10FFFF.
Decoded decode(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (i + length > text.size()) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {};
        value = (value << 6) | (byte(k) & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

bool garbles_display(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode(text, i);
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
        const Decoded d = decode(text, i);
        i += d.length == 0 ? 1 : d.length;
        ++characters;
    }
    if (i >= text.size()) return printable(text);
    return printable(text.substr(0, i)) + "…";
}

}  // namespace korimba
