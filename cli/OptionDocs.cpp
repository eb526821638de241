/*
 * Turns the option table and the exit status table into finished text: roff entries for the manual
 * page, and one completion script each for bash, zsh and fish. Each builder walks its table from
 * the first row to the last, so its output keeps the table's order, and returns the joined text as
 * a string. manual_page sets the two roff parts into a page that the caller supplies. No state is
 * shared, so the builders can be called in any order.
 */
#include "cli/OptionDocs.h"

#include <string_view>

#include "cli/OptionTable.h"

namespace korimba::cli {
namespace {

// roff reads a plain "-" as a hyphen; an option's dash is "\-".
std::string roff_dashes(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '-') out += '\\';
        out += c;
    }
    return out;
}

// ".BR \-o ", " \-\-output " \fIFILE\fR"" and its shorter kin.
std::string manual_heading(const OptionSpec& opt) {
    const std::string long_name = roff_dashes("--" + std::string(opt.long_name));
    const bool has_value = !opt.value.empty();
    // The macros join their arguments without a blank, so the value brings its own inside the
    // quotes: --days gives .BI \-\-days " N".
    if (opt.short_name == '\0') {
        if (!has_value) return ".B " + long_name;
        return ".BI " + long_name + " \" " + std::string(opt.value) + "\"";
    }
    // .BR sets its arguments in bold and roman by turns. The value falls on a roman turn, so \fI
    // and \fR put it in italics.
    std::string heading = ".BR " + roff_dashes(std::string("-") + opt.short_name) + " \", \" " + long_name;
    if (has_value) heading += " \" \\fI" + std::string(opt.value) + "\\fR\"";
    return heading;
}

std::string names_of(const OptionSpec& opt, std::string_view separator) {
    std::string names;
    if (opt.short_name != '\0') names = std::string("-") + opt.short_name + std::string(separator);
    return names + "--" + std::string(opt.long_name);
}

std::string capitalised(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

void replace_line(std::string& page, std::string_view line, const std::string& by) {
    // The newline is matched and removed with the marker, so the text put in must bring its own
    // line end. Only the first match is replaced; a page without the marker stays as it is.
    const std::string marked = std::string(line) + "\n";
    const std::size_t at = page.find(marked);
    if (at != std::string::npos) page.replace(at, marked.size(), by);
}

}  // namespace

std::string manual_options() {
    std::string text;
    // roff knows a request only at the start of a line, so each row's manual text must end in a
    // newline, or the next .TP would be printed as text.
    for (const OptionSpec& opt : option_table()) text += ".TP\n" + manual_heading(opt) + "\n" + std::string(opt.manual);
    return text;
}

std::string manual_exit_statuses() {
    std::string text;
    for (const ExitStatusSpec& status : exit_status_table())
        text += ".TP\n.B " + std::to_string(status.code) + "\n" + std::string(status.manual);
    return text;
}

std::string manual_page(const std::string& page) {
    std::string out = page;
    // The second search also runs over the options just put in, so no manual text may hold an
    // @EXIT_STATUS@ line.
    replace_line(out, "@OPTIONS@", manual_options());
    replace_line(out, "@EXIT_STATUS@", manual_exit_statuses());
    return out;
}

// The words of a Choice option's value, split by blanks.
std::string choice_words(const OptionSpec& opt) {
    std::string words(opt.value);
    for (char& c : words)
        if (c == '|') c = ' ';
    return words;
}

std::string bash_completion() {
    std::string file_options, number_options, choices, words;
    for (const OptionSpec& opt : option_table()) {
        const std::string names = names_of(opt, " | ");
        if (opt.kind == ValueKind::File) file_options += (file_options.empty() ? "" : " | ") + names;
        // Numbers and free words get an arm that offers nothing; without it the script would fall
        // through to offering files.
        if (opt.kind == ValueKind::Number || opt.kind == ValueKind::Text)
            number_options += (number_options.empty() ? "" : " | ") + names;
        if (opt.kind == ValueKind::Choice)
            choices += "        " + names + ")\n"
                       "            COMPREPLY=($(compgen -W '" + choice_words(opt) + "' -- \"$cur\"))\n"
                       "            return\n"
                       "            ;;\n";
        words += (words.empty() ? "" : " ") + names_of(opt, " ");
    }
    // The file and number arms are written unconditionally, and bash rejects an empty case
    // pattern, so the table must keep at least one File option and one Number or Text option. The
    // arms for choices may be absent.
    return "# bash completion for korimba-cli, made from its option table: its options;\n"
           "# files and folders for each PATH and for the FILE of an option.\n"
           "\n"
           "_korimba_cli() {\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "\n"
           "    case $prev in\n"
           "        " + file_options + ")\n"
           "            _filedir\n"
           "            return\n"
           "            ;;\n"
           "        " + number_options + ")\n"
           "            return  # a number or a word: nothing to offer\n"
           "            ;;\n" +
           choices +
           "    esac\n"
           "    $split && return\n"
           "\n"
           "    # After \"--\" every word is a PATH, also one that starts with \"-\".\n"
           "    local i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        if [[ ${words[i]} == -- ]]; then\n"
           "            _filedir\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))\n"
           "        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
           "        return\n"
           "    fi\n"
           "    _filedir\n"
           "}\n"
           "complete -F _korimba_cli korimba-cli\n";
}

std::string zsh_completion() {
    std::string text =
        "#compdef korimba-cli\n"
        "# zsh completion for korimba-cli, made from its option table: its options;\n"
        "# files and folders for each PATH and for the FILE of an option.\n"
        "\n"
        "_arguments -s -S \\\n";
    for (const OptionSpec& opt : option_table()) {
        const bool has_value = !opt.value.empty();
        const std::string long_name = "--" + std::string(opt.long_name);
        // '(-o --output)'{-o+,--output=}'[...]...' or '(- *)--version[...]'
        const std::string group = opt.ends_run ? "(- *)" : opt.short_name != '\0' ? "(" + names_of(opt, " ") + ")" : "";
        std::string line = "  '" + group;
        // The quote closes before the brace so that zsh expands it into two specs, one for each
        // name. "+" and "=" let the value stand in the same word or the next.
        if (opt.short_name != '\0')
            line += std::string("'{-") + opt.short_name + (has_value ? "+" : "") + "," + long_name +
                    (has_value ? "=" : "") + "}'";
        else
            line += long_name + (has_value ? "=" : "");
        line += "[" + std::string(opt.summary) + "]";
        // For a number or a word the action stays empty: zsh shows the label, such as "number of
        // days", and offers nothing.
        if (has_value)
            line += ":" + std::string(opt.value_label) + ":" +
                    (opt.kind == ValueKind::File     ? std::string("_files")
                     : opt.kind == ValueKind::Choice ? "(" + choice_words(opt) + ")"
                                                     : std::string());
        text += line + "' \\\n";
    }
    // Each line before this one ends in a backslash, so this last one must not.
    return text + "  '*:path:_files'\n";
}

std::string fish_completion() {
    std::string text =
        "# fish completion for korimba-cli, made from its option table: its options;\n"
        "# files and folders for each PATH (fish's default) and for the FILE of an option.\n"
        "\n";
    for (const OptionSpec& opt : option_table()) {
        text += "complete -c korimba-cli";
        if (opt.short_name != '\0') text += std::string(" -s ") + opt.short_name;
        text += " -l " + std::string(opt.long_name);
        // -r demands a value and -F offers files for it; -x demands one and turns files off, so
        // --time offers just its two words.
        if (opt.kind == ValueKind::File) text += " -r -F";
        if (opt.kind == ValueKind::Number || opt.kind == ValueKind::Text) text += " -x";
        if (opt.kind == ValueKind::Choice) text += " -x -a '" + choice_words(opt) + "'";
        text += " -d '" + capitalised(opt.summary) + "'\n";
    }
    return text;
}

}  // namespace korimba::cli
