#pragma once
// The settings file's one line: the five values in record order, separated by
// single commas, no blanks, the path in double quotes and unchanged, numbers
// in plain decimal, CR LF at the end.
//
//   0,"/home/user/Desktop/Favorites.m3u",0,0,1<CR><LF>
//
// Reading: blanks in front of a value are skipped; a value that begins with a
// double quote runs to the next double quote (commas inside belong to it) and
// the comma after it is passed over; any other value runs to the next comma
// or the end of the line; the numbers are decimal integers of their widths.
// Only the first line is read.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SettingsProblem.h"
#include "core/settings/SettingsRecord.h"

namespace korimba {

/// The line for `record` (UTF-8), CR LF included.
std::string format_settings_line(const SettingsRecord& record);

/// A parsed file: every value that could be read, the defaults for the rest.
struct ParsedSettings {
    SettingsRecord record;                  ///< the values read, defaults for the others
    std::vector<SettingsProblem> problems;  ///< what was missing or broken (path left empty)
};

/// Reads the record from the file's text (UTF-8); `default_file` is the
/// path's default. A UTF-8 byte-order mark at the start is passed over.
ParsedSettings parse_settings(std::string_view text, const std::string& default_file);

}  // namespace korimba
