/*
 * Decodes one character: the lead byte sets the length and the smallest value allowed, the
 * continuation bytes add six bits each, and the rule is applied last.
 */
#include "platform/Utf8.h"

namespace korimba::platform {

Utf8Char decode_utf8(std::string_view text, std::size_t at, Utf8Rule rule) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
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
    if (at + length > text.size()) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0u) != 0x80u) return {};
        value = (value << 6) | (byte(k) & 0x3Fu);
    }
    if (rule == Utf8Rule::Structural) return {value, length};
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // ED A0 80 gives 0xD800: Strict refuses it, Wtf8 returns it with length 3. E0 80 80 gives 0,
    // below 0x800, so both refuse it.
    if (value < smallest || value > 0x10FFFF || (surrogate && rule == Utf8Rule::Strict)) return {};
    return {value, length};
}

}  // namespace korimba::platform
