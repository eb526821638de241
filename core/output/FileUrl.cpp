/*
 * Turns a path into a URL: append_file_url picks the prefix from the path's first bytes, then
 * append_percent_encoded writes the rest, looking each byte up in a table.
 */
#include "core/output/FileUrl.h"

#include <array>

namespace korimba {
namespace {

// The bytes that stay as they are in an address: A-Z a-z 0-9 - . _ ~ and "/".
struct AddressTable {
    std::array<bool, 256> kept{};
    constexpr AddressTable() {
        for (int c = 'A'; c <= 'Z'; ++c) kept[static_cast<std::size_t>(c)] = true;
        for (int c = 'a'; c <= 'z'; ++c) kept[static_cast<std::size_t>(c)] = true;
        for (int c = '0'; c <= '9'; ++c) kept[static_cast<std::size_t>(c)] = true;
        for (const char c : std::string_view("-._~/")) kept[static_cast<unsigned char>(c)] = true;
    }
};
constexpr AddressTable kAddressBytes;

// Appends `text` percent-encoded; in the Windows style "\" is written as "/".
void append_percent_encoded(std::string& out, std::string_view text, PathStyle style) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Start of the kept bytes not yet copied; they go out in one append when a byte needs
    // replacing or the text ends.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (kAddressBytes.kept[c]) continue;
        out.append(text, run, i - run);
        if (c == '\\' && style == PathStyle::Windows) {
            out += '/';
        } else {
            // Works on bytes, not characters: "é" in UTF-8 (C3 A9) gives "%C3%A9".
            const char code[3] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
            out.append(code, 3);
        }
        run = i + 1;
    }
    out.append(text, run);
}

}  // namespace

void append_file_url(std::string& out, std::string_view path, PathStyle style) {
    if (style == PathStyle::Posix) {
        if (!path.empty() && path.front() == '/') out += "file://";
        append_percent_encoded(out, path, style);
        return;
    }
    const auto slash = [&](std::size_t i) { return path[i] == '/' || path[i] == '\\'; };
    if (path.size() >= 2 && slash(0) && slash(1)) {  // \\server\share\...
        out += "file:";
    } else if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) {
        out += "file:///";
        out.append(path, 0, 2);
        path.remove_prefix(2);
    }
    append_percent_encoded(out, path, style);
}

std::string file_url(std::string_view path, PathStyle style) {
    std::string out;
    out.reserve(path.size() + 8);
    append_file_url(out, path, style);
    return out;
}

}  // namespace korimba
