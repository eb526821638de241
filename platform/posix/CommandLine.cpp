/*
 * Supplies the POSIX side of program start: arguments, current folder and standard streams.
 */
#include "platform/CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

namespace korimba::platform {

std::vector<std::string> program_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::string current_folder_of_drive(char) { return {}; }

std::string current_folder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        // ERANGE means the path did not fit, so the buffer doubles (4096, 8192, ...) until it
        // does.
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) != 0; }

// With SIGPIPE ignored, writing to a closed pipe fails with EPIPE instead of ending the process.
void prepare_standard_streams() { std::signal(SIGPIPE, SIG_IGN); }

std::ostream& standard_output_bytes() { return std::cout; }

}  // namespace korimba::platform
