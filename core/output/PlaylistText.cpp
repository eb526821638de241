#include "core/output/PlaylistText.h"

namespace korimba {

bool fits_on_one_line(const std::string& entry) { return entry.find_first_of("\r\n") == std::string::npos; }

ListText list_text(const std::vector<std::string>& entries) {
    ListText out;
    std::size_t size = 0;
    for (const auto& entry : entries) size += entry.size() + 2;
    out.text.reserve(size);
    for (const auto& entry : entries) {
        // A line break inside an entry would add lines of its own to the playlist.
        if (!fits_on_one_line(entry)) {
            ++out.left_out;
            continue;
        }
        out.text += entry;
        out.text += "\r\n";
        ++out.written;
    }
    return out;
}

std::string playlist_text(const std::string& list_text) { return list_text + "\r\n"; }

}  // namespace korimba
