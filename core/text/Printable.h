#pragma once
// Names and values as they may be shown to the user: in a message box, on a
// terminal. Only what is shown is cleaned; the data (the paths listed and
// written) keeps every byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace korimba {

/// `text` with each character that could garble or disguise a message shown
/// as "?": the C0 controls, DEL, the C1 controls (U+0080 to U+009F), the
/// bidirectional embeddings, overrides and isolates (U+202A to U+202E,
/// U+2066 to U+2069) and the line and paragraph separators (U+2028, U+2029).
/// Each byte that is not part of a valid UTF-8 sequence (a stray byte, a cut
/// sequence, an overlong form, a surrogate, past U+10FFFF) becomes "?" too.
/// Everything else, Japanese text included, passes unchanged.
std::string printable(std::string_view text);

/// The most characters of a value that a message quotes.
inline constexpr std::size_t kMostQuoted = 200;

/// `text` as a message quotes a value read from outside: printable(), and
/// cut after kMostQuoted characters with "…" in place of the rest, so that
/// a huge value cannot flood a terminal or a message box.
std::string quoted_value(std::string_view text);

}  // namespace korimba
