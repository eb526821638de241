// The normaliser of given paths. The input is a working folder and a path,
// split at the first NUL byte (no NUL: the path alone, in "/"); the working
// folder is made absolute, as the program's always is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/collection/GivenPath.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::normalised_path;
using korimba::fuzz::check;

namespace {

// Every component is a name: none empty, ".", or "..".
bool only_names(std::string_view normal) {
    std::size_t pos = 1;
    while (pos <= normal.size()) {
        std::size_t end = normal.find('/', pos);
        if (end == std::string_view::npos) end = normal.size();
        const std::string_view part = normal.substr(pos, end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        pos = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    std::string cwd = nul == std::string_view::npos ? "/" : std::string(input.substr(0, nul));
    const std::string_view path = nul == std::string_view::npos ? input : input.substr(nul + 1);
    if (cwd.empty() || cwd.front() != '/') cwd.insert(0, "/");

    const std::string normal = normalised_path(path, cwd);
    // An empty text names no path; the session refuses it before normalising.
    if (path.empty()) {
        check(normal.empty(), "an empty path stays empty", {{"cwd", cwd}, {"normal", normal}});
        return 0;
    }
    const std::initializer_list<korimba::fuzz::Shown> shown = {{"cwd", cwd}, {"path", path}, {"normal", normal}};
    check(!normal.empty() && normal.front() == '/', "the result is absolute", shown);
    check(normal == "/" || normal.back() != '/', "no trailing '/' but on \"/\" itself", shown);
    check(normal == "/" || only_names(normal), "no \"//\", \"/./\", \"/../\", or \".\" or \"..\" at the end", shown);
    check(normalised_path(normal, cwd) == normal, "normalising the result again changes nothing", shown);
    check(normalised_path(normal, "/elsewhere") == normal, "an absolute result ignores the working folder", shown);
    // What the steps mean: "/." and a trailing "/" name the same place, and
    // "/name/.." undoes the name.
    check(normalised_path(std::string(path) + "/.", cwd) == normal, "a final \"/.\" changes nothing", shown);
    check(normalised_path(std::string(path) + "/", cwd) == normal, "a final \"/\" changes nothing", shown);
    check(normalised_path(std::string(path) + "/name/..", cwd) == normal, "\"/name/..\" changes nothing", shown);
    if (path.front() != '/')
        check(normalised_path(path, cwd) == normalised_path(cwd + "/" + std::string(path)),
              "a relative path is taken in the working folder", shown);
    return 0;
}
