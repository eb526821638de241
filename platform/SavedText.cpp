/*
 * Settles the encoding of saved bytes by elimination: mark first, then UTF-8 validity, then the
 * caller's encoding.
 */
#include "platform/SavedText.h"

#include <algorithm>

namespace korimba::platform {

bool is_well_formed_utf8(std::string_view bytes, Utf8Rule rule) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t n = decode_utf8(bytes, pos, rule).length;
        // Stopping at length 0 also keeps the loop finite, as pos would never advance.
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

bool has_non_ascii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

std::string decode_saved_text(std::string_view bytes, const Encoding& encoding) {
    // substr clamps its count, so texts under three bytes compare unequal.
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        return std::string(bytes.substr(kUtf8ByteOrderMark.size()));
    if (has_non_ascii(bytes) && is_well_formed_utf8(bytes)) return std::string(bytes);
    return encoding.from_system(bytes);
}

}  // namespace korimba::platform
