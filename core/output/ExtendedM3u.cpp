#include "core/output/ExtendedM3u.h"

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

}  // namespace korimba
