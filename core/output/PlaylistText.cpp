#include "core/output/PlaylistText.h"

namespace korimba {

bool fits_on_one_line(std::string_view entry) {
    // Two memchr scans; find_first_of would test every byte against the set.
    return entry.find('\r') == std::string_view::npos && entry.find('\n') == std::string_view::npos;
}

ListText list_text(const std::vector<std::string>& entries) {
    ListText out;
    // Exact unless entries are left out; the closing CR LF of the playlist fits as well.
    std::size_t size = kPlaylistLineEnd.size();
    for (const auto& entry : entries) size += entry.size() + kPlaylistLineEnd.size();
    out.text.reserve(size);
    for (const auto& entry : entries) {
        // A line break inside an entry would add lines of its own to the playlist.
        if (!fits_on_one_line(entry)) {
            ++out.left_out;
            continue;
        }
        out.text += entry;
        out.text += kPlaylistLineEnd;
        ++out.written;
    }
    return out;
}

std::string playlist_text(std::string list_text) {
    list_text += kPlaylistLineEnd;
    return list_text;
}

}  // namespace korimba
