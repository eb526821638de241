#pragma once
// The one UTF-8 decoder. Each reader names how strict it is: what counts as
// one character differs between showing a name, counting its characters and
// carrying a Windows name whole.

#include <cstddef>
#include <string_view>

namespace korimba::platform {

/// Which byte sequences count as one character.
enum class Utf8Rule {
    /// Well-formed UTF-8 only: shortest forms, no surrogates, nothing past
    /// U+10FFFF. What may be shown or converted to another encoding.
    Strict,
    /// A lead byte C2..F4 and the continuation bytes it asks for, whatever
    /// they encode. How texts count their characters, so that a name's
    /// encoded surrogate (a Windows name carried as it was listed) stays one.
    Structural,
    /// Strict, but encoded surrogates (ED A0..BF xx) are characters too
    /// (WTF-8): a Windows name's unpaired surrogate, carried as its three bytes.
    Wtf8,
};

/// One character read from a text.
struct Utf8Char {
    char32_t code_point = 0;
    std::size_t length = 0;  ///< its bytes; 0: no character of the rule starts here
};

/// The character that starts at text[at] under `rule` (at < text.size()).
Utf8Char decode_utf8(std::string_view text, std::size_t at, Utf8Rule rule);

/// How many bytes the character at text[at] takes, a byte that starts none
/// counting as one.
inline std::size_t utf8_length_or_one(std::string_view text, std::size_t at, Utf8Rule rule) {
    const std::size_t length = decode_utf8(text, at, rule).length;
    return length == 0 ? 1 : length;
}

}  // namespace korimba::platform
