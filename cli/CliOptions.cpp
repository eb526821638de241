#include "cli/CliOptions.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace korimba::cli {
namespace {

enum LongOnly { kHtml = 1000, kM3u, kDays, kSettings, kVersion, kFilesFrom };

const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"html", no_argument, nullptr, kHtml},
    {"m3u", no_argument, nullptr, kM3u},
    {"days", required_argument, nullptr, kDays},
    {"settings", required_argument, nullptr, kSettings},
    {"quiet", no_argument, nullptr, 'q'},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::optional<int> parse_days(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 3650000) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

ParseResult parse_cli_options(int argc, char** argv) {
    ParseResult result;
    CliOptions& o = result.options;
    opterr = 0;  // we word the messages ourselves
    // 0, not 1: glibc and MinGW then start afresh, also after a parse that
    // stopped early (MinGW keeps its reordering state past "optind = 1", and
    // its next parse divides by zero).
    optind = 0;
    // PATHs and options may mix; "--" ends the options, for a PATH that starts with "-".
    int c = 0;
    int index = 0;
    while ((c = getopt_long(argc, argv, ":o:qh0", kLongOptions, &index)) != -1) {
        switch (c) {
            case 'o': o.output = optarg; break;
            case kHtml: o.html = true; break;
            case kM3u: o.html = false; break;
            case kDays:
                if (const auto days = parse_days(optarg)) {
                    o.days = *days;
                } else {
                    result.error = "'--days' needs a whole number of days from 0 up, not '" + std::string(optarg) + "'.";
                    return result;
                }
                break;
            case kSettings: o.settings = optarg; break;
            case 'q': o.quiet = true; break;
            case kFilesFrom: o.files_from = optarg; break;
            case '0': o.null_separated = true; break;
            case 'h': o.help = true; break;
            case kVersion: o.version = true; break;
            case ':':
                result.error = "option '" + std::string(argv[optind - 1]) + "' needs a value.";
                return result;
            default:
                result.error = "unknown option '" + std::string(argv[optind - 1]) + "'.";
                return result;
        }
    }
    for (int i = optind; i < argc; ++i) o.paths.emplace_back(argv[i]);
    if (o.help || o.version) return result;
    if (o.null_separated && !o.files_from)
        result.error = "'-0' says how '--files-from FILE' separates its PATHs; give that option too.";
    else if (o.paths.empty() && !o.files_from)
        result.error = "no PATH given.";
    return result;
}

std::string help_text(const std::string& program) {
    return "Usage: " + program + " [OPTION]... PATH...\n"
           "  or:  " + program + " [OPTION]... --files-from FILE [PATH]...\n"
           "Search each PATH recursively for media files written in the last 1000 days and write\n"
           "them, sorted and cleaned, as an M3U playlist (or an HTML list). Never asks.\n"
           "\n"
           "  -o, --output FILE  write to FILE (default: the path in the settings, else\n"
           "                     Favorites.m3u on the desktop); with --html, FILE's final\n"
           "                     \".m3u\" becomes \".htm\", and a FILE ending in \".htm\" or\n"
           "                     \".html\" is kept as it is; \"-\" writes to standard output\n"
           "      --files-from FILE  take more PATHs from FILE, one per line (\"-\": standard input)\n"
           "  -0, --null         the PATHs of --files-from end in a NUL byte, not a newline,\n"
           "                     as 'find -print0' writes them\n"
           "      --html         write the HTML list\n"
           "      --m3u          write the M3U playlist (the default unless the settings say HTML)\n"
           "      --days N       take files written in the last N days (default 1000)\n"
           "      --settings FILE  read the settings from FILE (they are never written)\n"
           "  -q, --quiet        print nothing on success: no path, no progress\n"
           "  -h, --help         show this help\n"
           "      --version      show the version\n"
           "\n"
           "Each PATH is searched as named; only when it does not exist is it looked up\n"
#ifdef _WIN32
           "ignoring letter case. \".\", \"..\", repeated and trailing folder separators\n"
           "(\"\\\" or \"/\") are resolved in the text, so one folder named twice is searched\n"
           "once.\n"
#else
           "ignoring letter case. \".\", \"..\", repeated and trailing folder separators (\"/\")\n"
           "are resolved in the text, so one folder named twice is searched once.\n"
#endif
           "\n"
           "On success the written file's path is printed on stdout (not with -q or -o -).\n"
           "Exit status: 0 written; 1 not written (the reason is on stderr); 2 bad usage;\n"
           "3 written, but not everything: some PATH or folder could not be searched (each\n"
           "is warned about on stderr and skipped), or some entries are only in the UTF-8\n"
           "NAME.m3u8 written beside the playlist (its path printed on a second line).\n"
           "When no PATH can be searched, nothing is written (1).\n";
}

}  // namespace korimba::cli
