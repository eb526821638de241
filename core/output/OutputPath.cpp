/*
 * Picks the output path from the program state and derives playlist and page names from a path by
 * swapping its ending, ASCII letter case ignored.
 */
#include "core/output/OutputPath.h"

#include "platform/AsciiCase.h"

namespace korimba {
namespace {

constexpr std::string_view kPlaylistEnding = ".m3u";
constexpr std::string_view kUtf8PlaylistEnding = ".m3u8";

}  // namespace

std::string output_path(const ProgramState& state) {
    // This test comes first: without use_save_path, browsed and chosen_file have no effect.
    if (!state.use_save_path) return state.default_file;
    if (state.browsed) return state.chosen_file;
    return state.save_path;
}

bool has_playlist_ending(std::string_view path) {
    return ends_with_ignoring_ascii_case(path, kPlaylistEnding) || has_utf8_playlist_ending(path);
}

bool has_utf8_playlist_ending(std::string_view path) { return ends_with_ignoring_ascii_case(path, kUtf8PlaylistEnding); }

std::string utf8_playlist_path(std::string_view output_path) {
    std::string_view stem = output_path;
    // "a.m3u" becomes "a.m3u8"; a path with another ending, such as "a.txt", keeps it and gives
    // "a.txt.m3u8".
    if (ends_with_ignoring_ascii_case(stem, kPlaylistEnding)) stem.remove_suffix(kPlaylistEnding.size());
    return std::string(stem) + std::string(kUtf8PlaylistEnding);
}

std::string html_path(std::string_view output_path) {
    // A path that already names a page is the page's own.
    if (ends_with_ignoring_ascii_case(output_path, ".htm") || ends_with_ignoring_ascii_case(output_path, ".html"))
        return std::string(output_path);
    std::string_view stem = output_path;
    // The longer ending must be tested first, since has_playlist_ending accepts both: cutting four
    // bytes from "a.m3u8" would leave "a." instead of "a".
    if (has_utf8_playlist_ending(stem))
        stem.remove_suffix(kUtf8PlaylistEnding.size());
    else if (has_playlist_ending(stem))
        stem.remove_suffix(kPlaylistEnding.size());
    return std::string(stem) + ".htm";
}

}  // namespace korimba
