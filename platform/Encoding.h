#pragma once
// The text encoding of the files the system writes. The core keeps its texts
// in UTF-8; files are written in the user's locale's encoding, which on
// Linux is UTF-8, so that conversion is the identity there. Other codesets
// (Shift_JIS, say) go through iconv.

#include <string>
#include <string_view>

namespace korimba::platform {

class Encoding {
public:
    /// The encoding of the user's locale (LC_ALL / LC_CTYPE / LANG), read
    /// without changing the program's own locale. The plain C locale counts as
    /// UTF-8: its ASCII is a subset, and file names are bytes.
    static const Encoding& system();

    /// An encoding by its iconv name, such as "UTF-8" or "SHIFT_JIS".
    explicit Encoding(std::string codeset);

    /// The iconv name of the encoding.
    const std::string& codeset() const { return codeset_; }

    /// True for UTF-8 (and its ASCII subset): the conversions are then the identity.
    bool is_utf8() const { return utf8_; }

    /// UTF-8 text in this encoding. A character it cannot represent becomes
    /// "?"; bytes that are no valid UTF-8 (names from the file system) pass unchanged.
    /// For UTF-8 the text itself comes back: hand it over (moved) and nothing is copied.
    std::string to_system(std::string utf8) const;

    /// Text in this encoding as UTF-8. Bytes that cannot be decoded pass unchanged.
    std::string from_system(std::string_view bytes) const;

    /// The name to declare in an HTML page's charset: "UTF-8", "x-sjis" for
    /// Shift_JIS and its variants, otherwise the codeset name.
    std::string html_charset() const;

private:
    std::string codeset_;
    bool utf8_ = true;
};

}  // namespace korimba::platform
