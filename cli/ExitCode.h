#pragma once
// The exit statuses of korimba-cli, in one place.

namespace korimba::cli {

enum class ExitCode : int {
    Written = 0,         ///< the output was written
    NotWritten = 1,      ///< nothing was written; the reason is on stderr
    BadUsage = 2,        ///< the command line was wrong
    WrittenSomeUnsearched = 3,  ///< written, but not everything: some PATH or folder could not be searched and was skipped, or some entries are only in the UTF-8 playlist beside
};

}  // namespace korimba::cli
