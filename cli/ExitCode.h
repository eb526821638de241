#pragma once
// The exit statuses of korimba-cli; their meanings, as --help and the manual
// tell them, are in the exit status table (cli/OptionTable.cpp).

namespace korimba::cli {

enum class ExitCode : int {
    Written = 0,        ///< the output was written
    NotWritten = 1,     ///< nothing was written; the reason is on stderr
    BadUsage = 2,       ///< the command line was wrong; nothing was written
    WrittenPartly = 3,  ///< written, but not everything: something skipped or left out, or its path not printed
};

}  // namespace korimba::cli
