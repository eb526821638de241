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

}  // namespace korimba::platform
