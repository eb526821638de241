#include "cli/PathList.h"

#include "platform/SavedText.h"

namespace korimba::cli {

void read_path_list(std::istream& in, char separator, std::vector<std::string>& paths,
                    const platform::Encoding& encoding) {
    if (separator != '\n') {
        std::string path;
        while (std::getline(in, path, separator))
            if (!path.empty()) paths.push_back(path);
        return;
    }
    std::vector<std::string> lines;
    bool utf8 = true;
    bool marked = false;
    std::string line;
    for (bool first = true; std::getline(in, line, separator); first = false) {
        if (first && line.starts_with(platform::kUtf8ByteOrderMark)) {
            line.erase(0, platform::kUtf8ByteOrderMark.size());
            marked = true;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Wtf8: a Windows name's unpaired surrogate, as a list this program wrote carries it.
        if (utf8 && !platform::is_well_formed_utf8(line, platform::Utf8Rule::Wtf8)) utf8 = false;
        lines.push_back(std::move(line));
    }
    const bool convert = !utf8 && !marked && encoding.names() == platform::NameBytes::Utf8 && !encoding.is_utf8();
    for (std::string& l : lines) paths.push_back(convert ? encoding.from_system(l) : std::move(l));
}

}  // namespace korimba::cli
