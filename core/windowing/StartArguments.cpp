#include "core/windowing/StartArguments.h"

#include "core/text/Printable.h"

namespace korimba {

StartArguments read_start_arguments(const std::vector<std::string>& args) {
    StartArguments start;
    bool options_end = false;
    for (const std::string& arg : args) {
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            start.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
        } else if (arg == "-h" || arg == "--help") {
            start.action = StartArguments::Action::Help;
            return start;
        } else if (arg == "--version") {
            start.action = StartArguments::Action::Version;
            return start;
        } else {
            // Handed over, it would be searched as a path that does not exist.
            start.action = StartArguments::Action::BadUsage;
            start.error = "unknown option '" + printable(arg) + "'";
            return start;
        }
    }
    return start;
}

bool asks_for_help_or_version(const std::vector<std::string>& args) {
    const StartArguments start = read_start_arguments(args);
    return start.action == StartArguments::Action::Help || start.action == StartArguments::Action::Version;
}

}  // namespace korimba
