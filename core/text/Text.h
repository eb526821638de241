#pragma once
// Byte-level text helpers shared by the core. Texts are UTF-8 bytes; a byte
// that is not part of a valid UTF-8 sequence counts as one character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsciiCase.h"

namespace korimba {

/// Ordering with ASCII case ignored, byte by byte; a prefix comes first.
bool less_ignoring_ascii_case(std::string_view a, std::string_view b);

/// `text` up to its first NUL: what a reader of a fixed-size buffer would see.
std::string until_nul(std::string text);

/// Byte offsets where the characters of `text` start.
std::vector<std::size_t> character_starts(std::string_view text);

/// The number of characters in `text`.
std::size_t character_count(std::string_view text);

}  // namespace korimba
