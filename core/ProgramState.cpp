/*
 * Joins a folder and the fixed playlist name into one path.
 */
#include "core/ProgramState.h"

namespace korimba {

std::string default_file_in(const std::string& folder, PathStyle style) {
    return with_trailing_separator(folder, style) + "Favorites.m3u";
}

}  // namespace korimba
