#include "core/ProgramState.h"

namespace korimba {

std::string default_file_in(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path + "Favorites.m3u";
}

}  // namespace korimba
