#include "cli/PathList.h"

#include <string_view>

#include "platform/SavedText.h"

namespace korimba::cli {

namespace {

// The pieces of `in` that end in `separator` (empty ones dropped unless
// `keep_empty`); false, with those read so far, past `most` bytes.
bool read_pieces(std::istream& in, char separator, std::vector<std::string>& pieces, std::uint64_t most,
                 bool keep_empty = false) {
    std::string piece;
    std::uint64_t total = 0;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        total += got;
        if (total > most) return false;
        std::string_view rest(buffer, got);
        for (std::size_t end; (end = rest.find(separator)) != std::string_view::npos;) {
            piece.append(rest.substr(0, end));
            if (keep_empty || !piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
            rest.remove_prefix(end + 1);
        }
        piece.append(rest);
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return true;
}

}  // namespace

bool read_path_list(std::istream& in, char separator, std::vector<std::string>& paths,
                    const platform::Encoding& encoding, std::uint64_t most) {
    if (separator != '\n') return read_pieces(in, separator, paths, most);
    // Empty lines kept for now, so that the first is where the list starts (a mark is only there).
    std::vector<std::string> lines;
    const bool whole = read_pieces(in, separator, lines, most, true);
    bool utf8 = true;
    bool marked = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        if (i == 0 && line.starts_with(platform::kUtf8ByteOrderMark)) {
            line.erase(0, platform::kUtf8ByteOrderMark.size());
            marked = true;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Wtf8: a Windows name's unpaired surrogate, as a list this program wrote carries it.
        if (utf8 && !platform::is_well_formed_utf8(line, platform::Utf8Rule::Wtf8)) utf8 = false;
        if (kept != i) lines[kept] = std::move(line);
        ++kept;
    }
    lines.resize(kept);
    const bool convert = !utf8 && !marked && encoding.names() == platform::NameBytes::Utf8 && !encoding.is_utf8();
    for (std::string& l : lines) paths.push_back(convert ? encoding.from_system(l) : std::move(l));
    return whole;
}

}  // namespace korimba::cli
