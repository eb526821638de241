#include "cli/PathList.h"

#include <string_view>

namespace korimba::cli {

bool read_path_list(std::istream& in, char separator, std::vector<std::string>& paths, std::uint64_t most) {
    std::string path;
    std::uint64_t total = 0;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        total += got;
        if (total > most) return false;
        std::string_view piece(buffer, got);
        for (std::size_t end; (end = piece.find(separator)) != std::string_view::npos;) {
            path.append(piece.substr(0, end));
            if (!path.empty()) paths.push_back(std::move(path));
            path.clear();
            piece.remove_prefix(end + 1);
        }
        path.append(piece);
    }
    if (!path.empty()) paths.push_back(std::move(path));
    return true;
}

}  // namespace korimba::cli
