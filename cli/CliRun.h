#pragma once
// One run of korimba-cli: the intake of the PATHs, then the output, written
// at once through the same core steps the app uses.

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

#include "cli/CliOptions.h"
#include "cli/ExitCode.h"
#include "cli/PathList.h"

namespace korimba::cli {

/// Where a run reads its surroundings; tests point them at fixtures.
struct CliEnvironment {
    std::string working_folder;  ///< relative PATHs and -o FILE are taken from here
    std::string desktop_folder;  ///< where Favorites.m3u goes by default
    std::string settings_path;   ///< used unless --settings is given
    bool progress = false;       ///< show progress on stderr (a terminal, not --quiet)
    /// The clock the progress line is drawn by; tests drive their own.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
    std::istream* input = nullptr;  ///< "--files-from -" reads here; nothing to read when null
    std::uint64_t most_list_bytes = kMostPathListBytes;  ///< the most bytes a --files-from list is read for
    /// The output of "-o -", bytes as written; `out` when null. Windows
    /// converts the texts of `out` for the console, never these.
    std::ostream* list_output = nullptr;
    /// The process ends once run_cli returns: what the run found is left for
    /// the system to take back rather than freed entry by entry.
    bool process_ends = false;
};

/// Runs korimba-cli with parsed options; messages go to `out` and `err`, and
/// the output of "-o -" to list_output (or `out`).
ExitCode run_cli(const CliOptions& options, const CliEnvironment& environment, std::ostream& out,
                 std::ostream& err);

}  // namespace korimba::cli
