#include "core/output/ExtendedM3u.h"

#include <algorithm>

#include "core/InParallel.h"
#include "platform/NativePath.h"

namespace korimba {
namespace {

// A tag's text on one line, without the blanks around it.
std::string one_line(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The file's name, without its folder or its ending.
std::string_view bare_name(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && !platform::is_separator(path[start - 1], platform::kWindowsPaths)) --start;
    std::string_view name = path.substr(start);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

}  // namespace

std::string extinf_line(const FileTags& tags, std::string_view path) {
    const std::string artist = one_line(tags.artist);
    std::string title = one_line(tags.title);
    if (title.empty()) title = one_line(bare_name(path));
    std::string line = "#EXTINF:" + std::to_string(tags.seconds < 0 ? -1 : tags.seconds) + ",";
    if (!artist.empty()) line += artist + " - ";
    return line + title;
}

ListText extended_list_text(const std::vector<std::string>& lines,
                            const std::function<std::string(std::size_t)>& describe, unsigned threads) {
    // Each part's text is made whole on one thread, and the parts are joined
    // in order: no line is a string of its own on the way.
    constexpr std::size_t kLinesPerPart = 1024;
    const std::size_t parts = (lines.size() + kLinesPerPart - 1) / kLinesPerPart;
    std::vector<ListText> made(parts);
    in_parallel(threads, parts, [&](std::size_t part) {
        ListText& out = made[part];
        const std::size_t begin = part * kLinesPerPart;
        const std::size_t end = std::min(lines.size(), begin + kLinesPerPart);
        std::size_t size = 0;
        for (std::size_t i = begin; i < end; ++i) size += lines[i].size() + 48;
        out.text.reserve(size);
        for (std::size_t i = begin; i < end; ++i) {
            // An entry that cannot be a line is left out (and counted) alone.
            if (!fits_on_one_line(lines[i])) {
                ++out.left_out;
                continue;
            }
            out.text += describe(i);
            out.text += kPlaylistLineEnd;
            out.text += lines[i];
            out.text += kPlaylistLineEnd;
            ++out.written;
        }
    });
    ListText text;
    // The playlist's closing CR LF fits as well.
    std::size_t size = kExtendedM3uHeader.size() + 2 * kPlaylistLineEnd.size();
    for (const ListText& part : made) size += part.text.size();
    text.text.reserve(size);
    text.text += kExtendedM3uHeader;
    text.text += kPlaylistLineEnd;
    for (ListText& part : made) {
        text.text += part.text;
        std::string().swap(part.text);
        text.written += part.written;
        text.left_out += part.left_out;
    }
    return text;
}

}  // namespace korimba
