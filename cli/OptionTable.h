#pragma once
// korimba-cli's options and exit statuses, each told once. The parser, --help,
// the manual page and the bash, zsh and fish completions are all made from
// these tables: adding an option is adding a row.

#include <span>
#include <string_view>

namespace korimba::cli {

/// Which option a row is; the parser acts on it.
enum class OptionId {
    Output, FilesFrom, Null, Html, M3u, Relative, Urls, Days, Newest, Time, Ext, Extended, Settings, Quiet, Help, Version
};

/// What an option's value is, for the completions.
enum class ValueKind {
    None,    ///< the option takes no value
    File,    ///< a file or folder name: the shells offer files
    Number,  ///< a number: nothing to offer
    Text,    ///< a word of the user's: nothing to offer
    Choice,  ///< one of the words of `value`, which are split by "|"
};

struct OptionSpec {
    OptionId id;
    char short_name;             ///< '\0': long name only
    std::string_view long_name;  ///< without the leading "--"
    std::string_view value;      ///< the value's name in the help ("FILE", "N"); empty: no value
    ValueKind kind;
    bool ends_run;               ///< shows something and exits (--help, --version): no other option goes with it
    std::string_view help;       ///< --help's text beside the names; "\n" breaks its lines
    std::string_view summary;    ///< one line for the completions
    std::string_view value_label;  ///< what zsh says it waits for ("output file"); empty: no value
    std::string_view manual;     ///< the manual's paragraph, roff lines
};

/// Every option, in the order --help, the manual and the completions list them.
std::span<const OptionSpec> option_table();

/// The exit statuses, each with its meaning.
struct ExitStatusSpec {
    int code;
    std::string_view help;    ///< --help's line ("\n" breaks it)
    std::string_view manual;  ///< the manual's paragraph, roff lines
};

std::span<const ExitStatusSpec> exit_status_table();

}  // namespace korimba::cli
