#pragma once
// The command line of korimba-cli, parsed into a plain struct before any work.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korimba::cli {

struct CliOptions {
    std::vector<std::string> paths;          ///< the PATHs, in order
    std::optional<std::string> files_from;   ///< --files-from FILE: more PATHs, one per line ("-": stdin)
    bool null_separated = false;             ///< -0, --null: the PATHs of --files-from end in NUL, not a newline
    std::optional<std::string> output;       ///< -o, --output FILE ("-": stdout)
    std::optional<bool> html;                ///< --html (true) or --m3u (false); the settings otherwise
    bool relative = false;                   ///< --relative: entries relative to the output file's folder
    bool urls = false;                       ///< --urls: entries as file URLs
    int days = 1000;                         ///< --days N
    std::optional<std::size_t> newest;       ///< --newest N
    bool added_time = false;                 ///< --time added (true) or modified (false)
    std::vector<std::string> extensions;     ///< --ext LIST: endings besides the 33, without their dot
    bool extended = false;                   ///< --extended: an extended M3U, with the files' tags
    std::optional<std::string> settings;     ///< --settings FILE
    bool quiet = false;                      ///< -q, --quiet
    bool help = false;                       ///< -h, --help
    bool version = false;                    ///< --version
};

/// The result of parsing: the options, or the message of a usage error.
struct ParseResult {
    CliOptions options;
    std::string error;  ///< empty when the command line is good
};

/// Parses argv (argv[0] is the program's name).
ParseResult parse_cli_options(int argc, char** argv);

/// The text of --help.
std::string help_text(const std::string& program);

}  // namespace korimba::cli
