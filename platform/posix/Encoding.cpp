#include "platform/Encoding.h"

#include "platform/CodesetNames.h"
#include "platform/Utf8.h"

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
        const Utf8Char c = decode_utf8(rest, 0, Utf8Rule::Strict);
        if (c.length == 0) {
            out += rest[0];  // no UTF-8: a name's own bytes, kept as they are
            return std::size_t{1};
        }
        // A character this encoding does not have.
        if (unheld == Unheld::CharacterReference)
            out += "&#" + std::to_string(static_cast<std::uint32_t>(c.code_point)) + ";";
        else
            out += '?';
        return c.length;
    });
}

bool Encoding::holds(std::string_view utf8) const {
    if (utf8_) return true;
    bool held = true;
    convert(codeset_.c_str(), "UTF-8", utf8, [&held](std::string_view rest, std::string&) {
        const std::size_t n = decode_utf8(rest, 0, Utf8Rule::Strict).length;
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
