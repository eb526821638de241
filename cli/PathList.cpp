/*
 * Splits the stream with getline, reusing one string and appending the non-empty pieces.
 */
#include "cli/PathList.h"

namespace korimba::cli {

void read_path_list(std::istream& in, char separator, std::vector<std::string>& paths) {
    std::string path;
    while (std::getline(in, path, separator))
        if (!path.empty()) paths.push_back(path);
}

}  // namespace korimba::cli
