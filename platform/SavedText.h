#pragma once
// Texts that people and other programs save: Notepad writes UTF-8 with or
// without a byte-order mark, `dir /b >` and older editors the ANSI code page.

#include <string>
#include <string_view>

#include "platform/Encoding.h"
#include "platform/Utf8.h"

namespace korimba::platform {

/// The byte-order mark a UTF-8 text may begin with.
inline constexpr std::string_view kUtf8ByteOrderMark{"\xEF\xBB\xBF"};

/// True when every byte of `bytes` belongs to a character of `rule`.
bool is_well_formed_utf8(std::string_view bytes, Utf8Rule rule = Utf8Rule::Strict);

/// True when `bytes` hold a byte above 127.
bool has_non_ascii(std::string_view bytes);

/// A saved text as UTF-8. A byte-order mark means UTF-8 and is dropped before
/// anything else; without one, well-formed UTF-8 that holds a byte above 127
/// is UTF-8 too (text in code page 932 or 1252 almost never is); anything else
/// is in `encoding`.
std::string decode_saved_text(std::string_view bytes, const Encoding& encoding);

}  // namespace korimba::platform
