#include "core/output/OutputPath.h"

#include "platform/AsciiCase.h"

namespace korimba {
namespace {

constexpr std::string_view kPlaylistEnding = ".m3u";

}  // namespace

std::string output_path(const ProgramState& state) {
    if (!state.use_save_path) return state.default_file;
    if (state.browsed) return state.chosen_file;
    return state.save_path;
}

bool has_playlist_ending(std::string_view path) { return ends_with_ignoring_ascii_case(path, kPlaylistEnding); }

std::string html_path(std::string_view output_path) {
    // A path that already names a page is the page's own.
    if (ends_with_ignoring_ascii_case(output_path, ".htm") || ends_with_ignoring_ascii_case(output_path, ".html"))
        return std::string(output_path);
    std::string_view stem = output_path;
    if (has_playlist_ending(stem)) stem.remove_suffix(kPlaylistEnding.size());
    return std::string(stem) + ".htm";
}

}  // namespace korimba
