// korimba-cli: takes the PATHs in as one drop would and writes the playlist
// (or the HTML list) at once, never asking.

#include <iostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "core/settings/SettingsPlace.h"
#include "core/text/Printable.h"
#include "platform/CommandLine.h"
#include "platform/DesktopFolder.h"

int main(int argc, char** argv) {
    using namespace korimba::cli;
    namespace platform = korimba::platform;
    // A reader that went away is told as a failed write (exit 1), not by a signal.
    platform::prepare_standard_streams();
    std::vector<std::string> arguments = platform::program_arguments(argc, argv);
    std::vector<char*> argument_pointers;
    for (auto& argument : arguments) argument_pointers.push_back(argument.data());
    argument_pointers.push_back(nullptr);
    const ParseResult parsed =
        parse_cli_options(static_cast<int>(arguments.size()), argument_pointers.data());
    if (!parsed.error.empty()) {
        std::cerr << "korimba-cli: " << korimba::printable(parsed.error) << " See 'korimba-cli --help'.\n";
        return static_cast<int>(ExitCode::BadUsage);
    }
    const CliOptions& options = parsed.options;
    if (options.help) {
        std::cout << help_text("korimba-cli");
        return 0;
    }
    if (options.version) {
        std::cout << "korimba-cli " KORIMBA_VERSION "\n";
        return 0;
    }

    CliEnvironment environment;
    environment.working_folder = platform::current_folder();
    environment.desktop_folder = platform::desktop_folder();
    environment.settings_path = korimba::settings_path();
    environment.progress = !options.quiet && platform::standard_error_is_terminal();
    environment.input = &std::cin;
    environment.list_output = &platform::standard_output_bytes();
    environment.process_ends = true;
    return static_cast<int>(run_cli(options, environment, std::cout, std::cerr));
}
