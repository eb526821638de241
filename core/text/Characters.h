#pragma once
// The characters of a text: texts are UTF-8 bytes, and a byte that is not part
// of a valid UTF-8 sequence counts as one character. Where they start, how
// many there are, cutting and splitting by them, and ASCII-case order.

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

/// The byte offset of character `index` (from 0) of `text`; text.size() when
/// it has no more characters.
std::size_t character_offset(std::string_view text, std::size_t index);

/// Splits `text` at the first character of `delimiter` into parts[1..]; the
/// maximal runs without it are the parts (no empty parts). Clears elements 1
/// to max_count first and never touches element 0; `parts` grows to
/// max_count + 1 when shorter. Gives the number of parts, at most max_count;
/// 0 and no change when the text or the delimiter is empty.
int split_into_parts(std::string_view text, std::string_view delimiter, int max_count, std::vector<std::string>& parts);

/// `text` without the `count` characters that begin at position `start`
/// (from 1). A start below 1 counts as 1 and a negative count as 0.
std::string without_characters(std::string_view text, int start, int count);

}  // namespace korimba
