#include "platform/Encoding.h"

#include "platform/CodesetNames.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace korimba::platform {
namespace {

// The length of the valid UTF-8 sequence at the start of `s`; 0 when there is none.
std::size_t utf8_sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) n = 3;
    else if (b >= 0xF0 && b <= 0xF4) n = 4;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
    return n;
}

// The code point of the valid UTF-8 sequence of `n` bytes at the start of `s`.
char32_t code_point(std::string_view s, std::size_t n) {
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(s[0]) & kLeadMask[n];
    for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

// Converts with iconv. A sequence that cannot be converted goes through
// `on_bad`, which appends its replacement and says how many bytes it used.
template <typename OnBad>
std::string convert(const char* to, const char* from, std::string_view in, OnBad on_bad) {
    const iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.reserve(in.size());
    // Converted a piece at a time (E2BIG below), so a long text needs no buffer of its size.
    std::string buffer(std::min<std::size_t>(4 * in.size() + 16, std::size_t{1} << 16), '\0');
    char* src = const_cast<char*>(in.data());  // iconv's signature; the input is not written
    std::size_t src_left = in.size();
    while (src_left > 0) {
        char* dst = buffer.data();
        std::size_t dst_left = buffer.size();
        const std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buffer.data(), buffer.size() - dst_left);
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (cut off at the end): replace and go on.
        const std::size_t used = on_bad(std::string_view(src, src_left), out);
        src += used;
        src_left -= used;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    ::iconv(cd, nullptr, nullptr, &dst, &dst_left);  // the closing shift sequence, if any
    out.append(buffer.data(), buffer.size() - dst_left);
    ::iconv_close(cd);
    return out;
}

std::string locale_codeset() {
    const locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return "UTF-8";  // a locale that is not installed
    std::string codeset = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
    return codeset.empty() ? "UTF-8" : codeset;
}

}  // namespace

const Encoding& Encoding::system() {
    static const Encoding encoding(locale_codeset());
    return encoding;
}

Encoding::Encoding(std::string codeset, NameBytes names)
    : codeset_(std::move(codeset)), utf8_(names_utf8(codeset_)), names_(names) {}

std::string Encoding::to_system(std::string utf8, Unheld unheld) const {
    if (utf8_) return utf8;
    return convert(codeset_.c_str(), "UTF-8", utf8, [unheld](std::string_view rest, std::string& out) {
        const std::size_t n = utf8_sequence_length(rest);
        if (n == 0) {
            out += rest[0];  // no UTF-8: a name's own bytes, kept as they are
            return std::size_t{1};
        }
        // A character this encoding does not have.
        if (unheld == Unheld::CharacterReference)
            out += "&#" + std::to_string(static_cast<std::uint32_t>(code_point(rest, n))) + ";";
        else
            out += '?';
        return n;
    });
}

bool Encoding::holds(std::string_view utf8) const {
    if (utf8_) return true;
    bool held = true;
    convert(codeset_.c_str(), "UTF-8", utf8, [&held](std::string_view rest, std::string&) {
        const std::size_t n = utf8_sequence_length(rest);
        if (n != 0) held = false;
        return n == 0 ? std::size_t{1} : n;
    });
    return held;
}

std::string Encoding::from_system(std::string_view bytes) const {
    if (utf8_) return std::string(bytes);
    return convert("UTF-8", codeset_.c_str(), bytes, [](std::string_view rest, std::string& out) {
        out += rest[0];
        return std::size_t{1};
    });
}

std::string Encoding::html_charset() const {
    if (utf8_) return "UTF-8";
    if (names_shift_jis(codeset_)) return "x-sjis";
    return codeset_;
}

}  // namespace korimba::platform
