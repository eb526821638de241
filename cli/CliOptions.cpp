#include "cli/CliOptions.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/OptionTable.h"
#include "core/collection/MediaTypes.h"
#include "core/text/PathParts.h"

namespace korimba::cli {
namespace {

// getopt_long's value for a row: its short name, else a number past every character.
constexpr int kLongOnlyBase = 1000;

int value_of(const OptionSpec& opt, std::size_t row) {
    return opt.short_name != '\0' ? opt.short_name : kLongOnlyBase + static_cast<int>(row);
}

// getopt_long's tables, made once from the option table.
struct GetoptTables {
    std::string short_options;
    std::vector<std::string> names;
    std::vector<option> long_options;

    GetoptTables() {
        // "-": every PATH comes back in its place, so options after a PATH stay
        // options also under POSIXLY_CORRECT; ":": a missing value is told apart.
        short_options = "-:";
        const auto table = option_table();
        names.reserve(table.size());
        for (std::size_t row = 0; row < table.size(); ++row) {
            const OptionSpec& opt = table[row];
            if (opt.short_name != '\0') {
                short_options += opt.short_name;
                if (!opt.value.empty()) short_options += ':';
            }
            names.emplace_back(opt.long_name);
        }
        for (std::size_t row = 0; row < table.size(); ++row)
            long_options.push_back({names[row].c_str(), table[row].value.empty() ? no_argument : required_argument,
                                    nullptr, value_of(table[row], row)});
        long_options.push_back({nullptr, 0, nullptr, 0});
    }
};

const GetoptTables& getopt_tables() {
    static const GetoptTables tables;
    return tables;
}

const OptionSpec* spec_of_value(int value) {
    const auto table = option_table();
    for (std::size_t row = 0; row < table.size(); ++row)
        if (value_of(table[row], row) == value) return &table[row];
    return nullptr;
}

// Ten thousand years back: a threshold that every file system date still follows.
constexpr long kMostDays = 3650000;

std::optional<int> parse_days(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > kMostDays) return std::nullopt;
    return static_cast<int>(value);
}

// At most a billion entries: more than any library holds.
constexpr long kMostNewest = 1000000000;

std::optional<std::size_t> parse_count(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kMostNewest) return std::nullopt;
    return static_cast<std::size_t>(value);
}

// Appends the endings of a --ext LIST ("flac,.m4a"); false when one is no ending.
bool add_extensions(std::string_view list, std::vector<std::string>& into) {
    std::vector<std::string> taken;
    for (;;) {
        const std::size_t comma = list.find(',');
        std::string_view word = list.substr(0, comma);
        if (word.starts_with('.')) word.remove_prefix(1);
        if (!is_extension_word(word)) return false;
        taken.emplace_back(word);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    into.insert(into.end(), taken.begin(), taken.end());
    return true;
}

// The message for what getopt_long refused in `word`, the argument it was
// reading: the bad option is named as the user wrote it, "-x" out of "-qx".
std::string refusal(int c, std::string_view word) {
    if (word.starts_with("--")) {
        const std::string_view name = word.substr(0, word.find('='));
        const std::string_view bare = name.substr(2);
        std::vector<const OptionSpec*> matches;
        for (const OptionSpec& opt : option_table()) {
            if (opt.long_name == bare) {
                matches = {&opt};
                break;
            }
            if (opt.long_name.starts_with(bare)) matches.push_back(&opt);
        }
        if (matches.size() == 1) {
            const std::string full = "--" + std::string(matches.front()->long_name);
            if (matches.front()->value.empty()) return "option '" + full + "' takes no value.";
            return "option '" + full + "' needs a value.";
        }
        if (matches.size() > 1) {
            std::string candidates;
            for (const OptionSpec* opt : matches)
                candidates += (candidates.empty() ? "'--" : ", '--") + std::string(opt->long_name) + "'";
            return "option '" + std::string(name) + "' is ambiguous: " + candidates + ".";
        }
        return "unknown option '" + std::string(name) + "'.";
    }
    const std::string name = "-" + std::string(1, static_cast<char>(optopt));
    if (c == ':') return "option '" + name + "' needs a value.";
    return "unknown option '" + name + "'.";
}

// A Windows name never holds a double quote: one in a FILE value was kept by
// a "\" just before its closing quote ("D:\music\"), which took the rest of
// the command line into the value too.
std::string swallowed_quote(std::string_view option, const std::optional<std::string>& value) {
    if (kNativePathStyle != PathStyle::Windows || !value || value->find('"') == std::string::npos) return {};
    const std::string meant = value->substr(0, value->find('"'));
    return "'" + std::string(option) + "' was given '" + *value +
           "', which holds a double quote, as no Windows name can (a \"\\\" just before a closing quote keeps "
           "the quote in the name: write \"" + meant + "\" or \"" + meant + "\\\\\").";
}

}  // namespace

ParseResult parse_cli_options(int argc, char** argv) {
    ParseResult result;
    CliOptions& o = result.options;
    if constexpr (kNativePathStyle == PathStyle::Windows) {
        // "/?" asks for help, as every Windows command's does.
        for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
            if (std::string_view(argv[i]) == "/?") {
                o.help = true;
                return result;
            }
    }
    const GetoptTables& tables = getopt_tables();
    opterr = 0;  // we word the messages ourselves
    // 0, not 1: glibc and MinGW then start afresh, also after a parse that
    // stopped early (MinGW keeps its reordering state past "optind = 1", and
    // its next parse divides by zero).
    optind = 0;
    // "--" ends the options, for a PATH that starts with "-".
    for (;;) {
        // The argument being read: a short option group is read one letter a call.
        const int word = optind < 1 ? 1 : optind;
        const int c = getopt_long(argc, argv, tables.short_options.c_str(), tables.long_options.data(), nullptr);
        if (c == -1) break;
        if (c == 1) {
            o.paths.emplace_back(optarg);
            continue;
        }
        const OptionSpec* opt = c == '?' || c == ':' ? nullptr : spec_of_value(c);
        if (opt == nullptr) {
            result.error = refusal(c, word < argc ? std::string_view(argv[word]) : std::string_view());
            return result;
        }
        switch (opt->id) {
            case OptionId::Output: o.output = optarg; break;
            case OptionId::FilesFrom: o.files_from = optarg; break;
            case OptionId::Null: o.null_separated = true; break;
            case OptionId::Html: o.html = true; break;
            case OptionId::M3u: o.html = false; break;
            case OptionId::Relative: o.relative = true; break;
            case OptionId::Urls: o.urls = true; break;
            case OptionId::Days:
                if (const auto days = parse_days(optarg)) {
                    o.days = *days;
                } else {
                    result.error = "'--days' needs a whole number of days from 0 to " + std::to_string(kMostDays) + ", not '" +
                                   std::string(optarg) + "'.";
                    return result;
                }
                break;
            case OptionId::Newest:
                if (const auto count = parse_count(optarg)) {
                    o.newest = *count;
                } else {
                    result.error = "'--newest' needs a whole number of entries from 1 to " + std::to_string(kMostNewest) +
                                   ", not '" + std::string(optarg) + "'.";
                    return result;
                }
                break;
            case OptionId::Time:
                if (std::string_view(optarg) == "added" || std::string_view(optarg) == "modified") {
                    o.added_time = std::string_view(optarg) == "added";
                } else {
                    result.error = "'--time' is 'added' or 'modified', not '" + std::string(optarg) + "'.";
                    return result;
                }
                break;
            case OptionId::Ext:
                if (!add_extensions(optarg, o.extensions)) {
                    result.error = "'--ext' takes endings split by commas, such as 'flac,m4a', each of up to 8 letters, "
                                   "digits, '-', '_' or '+'; not '" + std::string(optarg) + "'.";
                    return result;
                }
                break;
            case OptionId::Extended:
#ifdef KORIMBA_HAVE_TAGLIB
                o.extended = true;
#else
                result.error = "'--extended' is not in this build of korimba-cli: it reads the tags with TagLib, "
                               "which this build does not have.";
                return result;
#endif
                break;
            case OptionId::Settings: o.settings = optarg; break;
            case OptionId::Quiet: o.quiet = true; break;
            case OptionId::Help: o.help = true; break;
            case OptionId::Version: o.version = true; break;
        }
    }
    for (int i = optind; i < argc; ++i) o.paths.emplace_back(argv[i]);
    if (o.help || o.version) return result;
    for (const auto& [option, value] : {std::pair{"--output", &o.output}, std::pair{"--files-from", &o.files_from},
                                        std::pair{"--settings", &o.settings}})
        if (std::string error = swallowed_quote(option, *value); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
    if (o.null_separated && !o.files_from)
        result.error = "'-0' says how '--files-from FILE' separates its PATHs; give that option too.";
    else if (o.relative && o.urls)
        result.error = "'--relative' and '--urls' do not go together: players read a relative address differently"
                       " (mpv as a path, VLC as an address), so no such entry plays in both; give one of them.";
    else if (o.extended && o.html == true)
        result.error = "'--extended' writes an extended M3U playlist; it does not go with '--html'.";
    else if (o.paths.empty() && !o.files_from)
        result.error = "no PATH given.";
    return result;
}

namespace {

// Appends `text` line by line: its first line after `first`, the others after `indent`.
void append_lines(std::string& lines, const std::string& first, const std::string& indent, std::string_view text) {
    for (bool is_first = true; !text.empty(); is_first = false) {
        const std::size_t end = text.find('\n');
        lines += is_first ? first : indent;
        lines += text.substr(0, end);
        lines += '\n';
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

// The options of --help: names in one column, their text from column 21; a
// longer name moves the first line of its text only.
std::string option_lines() {
    constexpr std::size_t kTextColumn = 21;
    std::string lines;
    for (const OptionSpec& opt : option_table()) {
        std::string names = opt.short_name != '\0' ? std::string("  -") + opt.short_name + ", " : std::string(6, ' ');
        names += "--" + std::string(opt.long_name);
        if (!opt.value.empty()) names += " " + std::string(opt.value);
        names += names.size() + 2 <= kTextColumn ? std::string(kTextColumn - names.size(), ' ') : std::string("  ");
        append_lines(lines, names, std::string(kTextColumn, ' '), opt.help);
    }
    return lines;
}

std::string exit_status_lines() {
    std::string lines;
    for (const ExitStatusSpec& status : exit_status_table()) {
        append_lines(lines, "  " + std::to_string(status.code) + "  ", "     ", status.help);
    }
    return lines;
}

}  // namespace

std::string help_text(const std::string& program) {
    return "Usage: " + program + " [OPTION]... PATH...\n"
           "  or:  " + program + " [OPTION]... --files-from FILE [PATH]...\n"
           "Search each PATH recursively for media files written in the last 1000 days and write\n"
           "them, sorted and cleaned, as an M3U playlist (or an HTML list). Never asks.\n"
           "\n" +
           option_lines() +
           "\n"
           "PATHs and options may mix; \"--\" ends the options, for a PATH that starts with \"-\".\n"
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
#ifdef _WIN32
           "\"/?\" shows this help, as --help does.\n"
#endif
           "\n"
           "Exit status:\n" +
           exit_status_lines();
}

}  // namespace korimba::cli
