#pragma once
// Where the output goes. Both are rules over the state of the moment, worked
// out afresh at every use.

#include <string>
#include <string_view>

#include "core/ProgramState.h"

namespace korimba {

/// default_file unless use_save_path; else chosen_file once the browse
/// button was pressed in this run; else save_path. May be empty (a
/// cancelled first browse).
std::string output_path(const ProgramState& state);

/// True when `path` ends in ".m3u" or ".m3u8", letter case ignored.
bool has_playlist_ending(std::string_view path);

/// True when `path` ends in ".m3u8", letter case ignored: such a playlist is
/// always UTF-8, whatever the system's encoding.
bool has_utf8_playlist_ending(std::string_view path);

/// The UTF-8 playlist beside the playlist at `output_path`: a final ".m3u"
/// (any case) becomes ".m3u8"; any other path gets ".m3u8" appended.
std::string utf8_playlist_path(std::string_view output_path);

/// The HTML list's path: `output_path` itself when it ends in ".htm" or
/// ".html"; else with a final ".m3u" or ".m3u8" replaced by ".htm", or with
/// ".htm" appended when it has no such ending (letter case ignored throughout).
std::string html_path(std::string_view output_path);

}  // namespace korimba
