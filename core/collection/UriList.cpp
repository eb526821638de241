/*
 * Turns a list of URIs, one per line, into the local file paths it names, in list order. Each line
 * is trimmed and, unless it is blank or starts with "#", goes to local_path, which checks scheme
 * and host before percent_decoded turns the escapes into bytes. An entry that fails a check is
 * dropped without an error, so the result can be shorter than the list, or empty.
 */
#include "core/collection/UriList.h"

#include <optional>

#include "platform/AsciiCase.h"

namespace korimba {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hex digits stands for itself.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text, so a "%4" at the end stays as it is. "%41" gives 4
        // * 16 + 1 = 65, an "A".
        if (c == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                c = static_cast<char>(high * 16 + low);
                i += 2;
            }
        }
        // Catches a raw NUL as well as a decoded "%00"; either one rejects the whole path.
        if (c == '\0') return std::nullopt;
        bytes += c;
    }
    return bytes;
}

std::optional<std::string> local_path(std::string_view uri, std::string_view host_name) {
    constexpr std::string_view kScheme = "file:";
    if (uri.size() < kScheme.size() || !equal_ignoring_ascii_case(uri.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    std::string_view rest = uri.substr(kScheme.size());
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        const bool local = host.empty() || equal_ignoring_ascii_case(host, "localhost") ||
                           (!host_name.empty() && equal_ignoring_ascii_case(host, host_name));
        if (!local) return std::nullopt;  // a file on another machine
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // A name's own "?" and "#" arrive encoded; bare ones begin a query or a fragment.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // Decoded only after the cut, so a "%23" becomes a "#" in the path instead of ending it.
    return percent_decoded(rest);
}

}  // namespace

std::vector<std::string> local_paths_in_uri_list(std::string_view uri_list, std::string_view host_name) {
    std::vector<std::string> paths;
    std::size_t pos = 0;
    while (pos < uri_list.size()) {
        std::size_t end = uri_list.find('\n', pos);
        if (end == std::string_view::npos) end = uri_list.size();
        std::string_view line = uri_list.substr(pos, end - pos);
        // After a last line without a newline this is one past the size, which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Senders may pad a line; a URI holds no blank of its own.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = local_path(line, host_name)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace korimba
