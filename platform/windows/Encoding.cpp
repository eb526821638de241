#include "platform/Encoding.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CodesetNames.h"
#include "platform/Utf8.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

// The code page a codeset name stands for: "CPnnn" and "WINDOWS-nnn" by their
// number, the Japanese names as 932; 0 (the ANSI code page) for any other.
UINT code_page_of(std::string_view codeset) {
    if (names_utf8(codeset)) return CP_UTF8;
    if (names_shift_jis(codeset)) return 932;
    const std::string n = normalized_codeset(codeset);
    if (n == "EUCJP") return 20932;
    for (std::string_view prefix : {"CP", "WINDOWS"}) {
        if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) continue;
        UINT number = 0;
        for (std::size_t i = prefix.size(); i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9' || number > 100000) return CP_ACP;
            number = number * 10 + static_cast<UINT>(n[i] - '0');
        }
        return number;
    }
    return CP_ACP;
}

// The length of the run of valid UTF-8 at the start of `s`.
std::size_t valid_run(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t n = decode_utf8(s, pos, Utf8Rule::Strict).length;
        if (n == 0) break;
        pos += n;
    }
    return pos;
}

// One character (one or two UTF-16 units) in `code_page`; false when the
// code page has no form of its own for it (best-fit look-alikes do not count).
bool append_in(UINT code_page, const wchar_t* unit, int units, std::string& out) {
    char bytes[16];
    BOOL used_default = FALSE;
    const bool may_ask = code_page != CP_UTF8 && code_page != 65000;  // those two refuse the question
    const int n = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, unit, units, bytes, sizeof bytes, nullptr,
                                        may_ask ? &used_default : nullptr);
    if (n <= 0 || used_default) return false;
    out.append(bytes, static_cast<std::size_t>(n));
    return true;
}

void append_unheld(char32_t c, Unheld unheld, std::string& out) {
    if (unheld == Unheld::CharacterReference)
        out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    else
        out += '?';
}

// Converts a run of valid UTF-8; calls `on_unheld` for each character the code
// page does not hold. The whole run goes in one call unless one is unheld.
template <typename OnUnheld>
void convert_run(UINT code_page, std::string_view run, std::string& out, OnUnheld on_unheld) {
    const std::wstring wide = windows::widen(run);
    const int size = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    const bool may_ask = code_page != CP_UTF8 && code_page != 65000;
    const int length = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr,
                                             may_ask ? &used_default : nullptr);
    if (length > 0 && !used_default) {
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(length));
        ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data() + start, length,
                              nullptr, nullptr);
        return;
    }
    for (std::size_t i = 0; i < wide.size();) {
        const bool pair = i + 1 < wide.size() && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]);
        const int units = pair ? 2 : 1;
        if (!append_in(code_page, wide.data() + i, units, out)) {
            const char32_t c = pair ? 0x10000 + ((static_cast<char32_t>(wide[i]) - 0xD800) << 10) +
                                          (static_cast<char32_t>(wide[i + 1]) - 0xDC00)
                                    : static_cast<char32_t>(wide[i]);
            on_unheld(c);
        }
        i += static_cast<std::size_t>(units);
    }
}

}  // namespace

const Encoding& Encoding::system() {
    static const Encoding encoding([] {
        const UINT code_page = ::GetACP();
        return code_page == CP_UTF8 ? std::string("UTF-8") : "CP" + std::to_string(code_page);
    }());
    return encoding;
}

Encoding::Encoding(std::string codeset, NameBytes names)
    : codeset_(std::move(codeset)), utf8_(names_utf8(codeset_)), names_(names) {}

std::string Encoding::to_system(std::string utf8, Unheld unheld) const {
    if (utf8_) return utf8;
    const UINT code_page = code_page_of(codeset_);
    std::string out;
    out.reserve(utf8.size());
    const std::string_view text = utf8;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t run = valid_run(text.substr(pos));
        if (run == 0) {
            out += text[pos++];  // no UTF-8: a name's own bytes, kept as they are
            continue;
        }
        convert_run(code_page, text.substr(pos, run), out, [&](char32_t c) { append_unheld(c, unheld, out); });
        pos += run;
    }
    return out;
}

bool Encoding::holds(std::string_view utf8) const {
    if (utf8_) return true;
    const UINT code_page = code_page_of(codeset_);
    bool held = true;
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size() && held;) {
        const std::size_t run = valid_run(utf8.substr(pos));
        if (run == 0) {
            ++pos;
            continue;
        }
        convert_run(code_page, utf8.substr(pos, run), out, [&](char32_t) { held = false; });
        pos += run;
    }
    return held;
}

std::string Encoding::from_system(std::string_view bytes) const {
    if (utf8_) return std::string(bytes);
    const UINT code_page = code_page_of(codeset_);
    std::string out;
    out.reserve(bytes.size());
    const auto append_utf16 = [&out](const wchar_t* units, int count) {
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(length));
        ::WideCharToMultiByte(CP_UTF8, 0, units, count, out.data() + start, length, nullptr, nullptr);
    };
    // The whole text at once; only a text with bytes the code page cannot
    // decode goes a character at a time, those bytes passing unchanged.
    const int size = static_cast<int>(bytes.size());
    const int length = size == 0 ? 0 : ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                                             nullptr, 0);
    if (length > 0) {
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
        append_utf16(wide.data(), length);
        return out;
    }
    for (std::size_t pos = 0; pos < bytes.size();) {
        const bool lead = ::IsDBCSLeadByteEx(code_page, static_cast<BYTE>(bytes[pos])) && pos + 1 < bytes.size();
        const int n = lead ? 2 : 1;
        wchar_t wide[2];
        const int units = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data() + pos, n, wide, 2);
        if (units > 0) {
            append_utf16(wide, units);
            pos += static_cast<std::size_t>(n);
        } else {
            out += bytes[pos++];
        }
    }
    return out;
}

std::string Encoding::html_charset() const {
    if (utf8_) return "UTF-8";
    if (names_shift_jis(codeset_)) return "x-sjis";
    if (code_page_of(codeset_) == 20932) return "EUC-JP";
    return codeset_;
}

}  // namespace korimba::platform
