#pragma once
// Where the output goes. Both are rules over the state of the moment, worked
// out afresh at every use.

#include <string>
#include <string_view>

#include "core/ProgramState.h"

namespace korimba {

/// default_file when save_place_flg is 0; else select_file when select_flg is
/// -1; else save_path. May be empty (a cancelled first browse).
std::string output_path(const ProgramState& state);

/// The HTML list's path: `output_path` with a final ".m3u" (any letter case)
/// replaced by ".htm", or with ".htm" appended when it has no such ending.
std::string html_path(std::string_view output_path);

}  // namespace korimba
