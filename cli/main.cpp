// korimba-cli: takes the PATHs in as one drop would and writes the playlist
// (or the HTML list) at once, never asking.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "core/settings/SettingsPlace.h"
#include "core/text/Printable.h"
#include "platform/DesktopFolder.h"

namespace {

std::string current_folder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korimba::cli;
    const ParseResult parsed = parse_cli_options(argc, argv);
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
    environment.working_folder = current_folder();
    environment.desktop_folder = korimba::platform::desktop_folder();
    environment.settings_path = korimba::settings_path();
    environment.progress = !options.quiet && ::isatty(STDERR_FILENO);
    environment.input = &std::cin;
    // A reader that went away is told as a failed write (exit 1), not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return static_cast<int>(run_cli(options, environment, std::cout, std::cerr));
}
