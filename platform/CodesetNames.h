#pragma once
// Names of text encodings as locales and code pages spell them, compared the
// same way on every system.
#include <string>
#include <string_view>

namespace korimba::platform {

/// Upper case without "-" and "_": "Shift_JIS" and "SHIFT-JIS" compare equal.
std::string normalized_codeset(std::string_view name);

/// UTF-8 or its ASCII subset (which the plain C locale reports; its texts are UTF-8 already).
bool names_utf8(std::string_view codeset);

/// Shift_JIS or one of its variants (CP932, Windows-31J...).
bool names_shift_jis(std::string_view codeset);

/// The label an HTML page declares for `codeset` (a locale's codeset or a
/// code page as "CPnnn"): the name browsers know, "x-sjis" for Shift_JIS,
/// "GBK" for CP936, "windows-1252" for CP1252...; a codeset the table lacks
/// is declared by its own name.
std::string html_charset_label(std::string_view codeset);

}  // namespace korimba::platform
