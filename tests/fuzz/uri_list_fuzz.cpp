// The decoder of dropped "text/uri-list" data. The input is the list itself,
// read as from the machine "korimba-host".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/collection/UriList.h"
#include "core/output/HtmlPage.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::local_paths_in_uri_list;
using korimba::fuzz::check;

namespace {

constexpr std::string_view kHost = "korimba-host";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = local_paths_in_uri_list(list, kHost);

    const auto lines = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1;
    check(paths.size() <= lines, "at most one path per line", {{"list", list}});
    std::string encoded;
    for (const std::string& path : paths) {
        check(!path.empty() && path.front() == '/', "every path is absolute", {{"list", list}, {"path", path}});
        check(path.find('\0') == std::string::npos, "no path holds a NUL byte", {{"list", list}, {"path", path}});
        // Written back as a file manager would (every byte but A-Z a-z 0-9 -._~ and "/"
        // percent-encoded), each path reads back as it was.
        const std::string uri = korimba::file_url(path, korimba::PathStyle::Posix);
        const std::vector<std::string> again = local_paths_in_uri_list(uri, kHost);
        check(again.size() == 1 && again.front() == path, "a path encoded again decodes to itself",
              {{"list", list}, {"path", path}, {"uri", uri}});
        encoded += uri + "\r\n";
    }
    check(local_paths_in_uri_list(encoded, kHost) == paths, "the paths encoded as one list decode to the same list",
          {{"list", list}, {"encoded", encoded}});
    return 0;
}
