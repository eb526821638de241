#include "core/output/OutputPath.h"

#include "core/text/Text.h"

namespace korimba {

std::string output_path(const ProgramState& state) {
    if (state.save_place_flg == 0) return state.default_file;
    if (state.select_flg == -1) return state.select_file;
    return state.save_path;
}

std::string html_path(std::string_view output_path) {
    constexpr std::string_view kPlaylistEnding = ".m3u";
    std::string_view stem = output_path;
    if (stem.size() >= kPlaylistEnding.size() &&
        equal_ignoring_ascii_case(stem.substr(stem.size() - kPlaylistEnding.size()), kPlaylistEnding))
        stem.remove_suffix(kPlaylistEnding.size());
    return std::string(stem) + ".htm";
}

}  // namespace korimba
