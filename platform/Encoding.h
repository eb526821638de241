#pragma once
// The text encoding of the files the system writes. The core keeps its own
// texts in UTF-8; files are written in the user's locale's encoding, which on
// Linux is UTF-8, so that conversion is the identity there. Other codesets
// (EUC-JP, say) go through iconv; on Windows the encoding is the ANSI code
// page (GetACP), converted with the system's own functions.
//
// Names from the file system are another matter: on POSIX they are bytes in
// the system's encoding already and are written as they are; on Windows they
// come as UTF-16 and reach the core in UTF-8, to be converted like its texts.

#include <string>
#include <string_view>

namespace korimba::platform {

/// What a conversion to the system's encoding writes for a character that
/// the encoding does not have.
enum class Unheld {
    QuestionMark,        ///< "?"
    CharacterReference,  ///< an HTML numeric character reference, "&#128512;"
};

/// How names from the file system reach the core.
enum class NameBytes {
    System,  ///< in the system's encoding (POSIX): written byte for byte
    Utf8,    ///< in UTF-8 (Windows, from its UTF-16 names): converted like the program's own texts
};

/// This system's way.
#ifdef _WIN32
inline constexpr NameBytes kNameBytes = NameBytes::Utf8;
#else
inline constexpr NameBytes kNameBytes = NameBytes::System;
#endif

class Encoding {
public:
    /// The encoding of the user's locale (LC_ALL / LC_CTYPE / LANG), read
    /// without changing the program's own locale. The plain C locale counts as
    /// UTF-8: its ASCII is a subset, and file names are bytes.
    static const Encoding& system();

    /// An encoding by its iconv name, such as "UTF-8" or "SHIFT_JIS" (on
    /// Windows also "CP932", "CP65001": a code page by its number).
    explicit Encoding(std::string codeset, NameBytes names = kNameBytes);

    /// How the names written in this encoding come.
    NameBytes names() const { return names_; }
    /// True when names need no conversion: UTF-8, or names already in this encoding.
    bool names_as_they_are() const { return utf8_ || names_ == NameBytes::System; }

    /// The iconv name of the encoding.
    const std::string& codeset() const { return codeset_; }

    /// True for UTF-8 (and its ASCII subset): the conversions are then the identity.
    bool is_utf8() const { return utf8_; }

    /// UTF-8 text in this encoding. A character it cannot represent becomes
    /// "?" (or its character reference); bytes that are no valid UTF-8 (names
    /// from the file system) pass unchanged. For UTF-8 the text itself comes
    /// back: hand it over (moved) and nothing is copied.
    std::string to_system(std::string utf8, Unheld unheld = Unheld::QuestionMark) const;

    /// True when every character of `utf8` has a form in this encoding, so
    /// that to_system changes none; bytes that are no UTF-8 count as held.
    bool holds(std::string_view utf8) const;

    /// Text in this encoding as UTF-8. Bytes that cannot be decoded pass unchanged.
    std::string from_system(std::string_view bytes) const;

    /// The name to declare in an HTML page's charset: "UTF-8", "x-sjis" for
    /// Shift_JIS and its variants, otherwise the codeset name.
    std::string html_charset() const;

private:
    std::string codeset_;
    bool utf8_ = true;
    NameBytes names_ = kNameBytes;
};

}  // namespace korimba::platform
