// The option parser of korimba-cli. The input is the command line, its
// arguments separated by NUL bytes. Whatever it holds, the parse ends with
// options or a message, never both wrong: good options name a PATH or a list
// of them (or ask for help or the version), and a second parse of the same
// line gives the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliOptions.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::fuzz::check;

namespace {

korimba::cli::ParseResult parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return korimba::cli::parse_cli_options(static_cast<int>(args.size()), argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"korimba-cli"};
    std::size_t start = 0;
    while (start <= line.size() && args.size() < 64) {
        std::size_t end = line.find('\0', start);
        if (end == std::string_view::npos) end = line.size();
        args.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    const korimba::cli::ParseResult first = parse(args);
    const korimba::cli::ParseResult again = parse(args);
    check(first.error == again.error && first.options.paths == again.options.paths &&
              first.options.output == again.options.output && first.options.days == again.options.days,
          "a second parse gives the same", {{"line", line}});
    if (!first.error.empty()) return 0;
    const auto& o = first.options;
    check(o.help || o.version || !o.paths.empty() || o.files_from.has_value(),
          "good options name a PATH, a list of them, help or the version", {{"line", line}});
    check(o.days >= 0, "the days are never negative", {{"line", line}});
    for (const auto& path : o.paths) {
        bool given = false;
        for (std::size_t i = 1; i < args.size() && !given; ++i) given = args[i] == path;
        check(given, "each PATH is one of the arguments", {{"line", line}, {"path", path}});
    }
    return 0;
}
