// The reader of --files-from. The first byte chooses the separator (odd: NUL,
// even: newline), the rest is the list; the PATHs read are exactly its
// non-empty pieces, in order: lines without a final CR, the first one without
// a UTF-8 byte-order mark.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/PathList.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) != 0 ? '\0' : '\n';
    const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::istringstream in(list);
    std::vector<std::string> paths{"given before"};
    const korimba::platform::Encoding utf8("UTF-8");
    korimba::cli::read_path_list(in, separator, paths, utf8);

    check(!in.bad(), "a string stream is read to its end", {{"list", list}});
    check(!paths.empty() && paths.front() == "given before", "the PATHs given before stay first", {{"list", list}});
    std::vector<std::string> pieces{"given before"};
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(separator, start);
        if (end == std::string::npos) end = list.size();
        std::string piece = list.substr(start, end - start);
        if (separator == '\n') {
            if (start == 0 && piece.starts_with("\xEF\xBB\xBF")) piece.erase(0, 3);
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        }
        if (!piece.empty()) pieces.push_back(piece);
        start = end + 1;
    }
    check(paths == pieces, "the PATHs are the non-empty pieces between separators, without a CR or mark", {{"list", list}});
    return 0;
}
