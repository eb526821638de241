// The reader of the settings file. The input is the file's text; whatever it
// holds, the record read is complete, and written back it reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/SettingsFormat.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::fuzz::check;

namespace {

const std::string kDefaultFile = "/home/user/Desktop/Favorites.m3u";

// The line has no escape: a path holding a double quote or a line break
// cannot be written (the writer refuses it), and no real path holds a NUL.
bool storable(const std::string& path) { return path.find_first_of(std::string_view("\"\r\n\0", 4)) == std::string::npos; }

// Outside the quotes, the line holds four commas and ends in its only CR LF.
bool well_formed(std::string_view line) {
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n") return false;
    line.remove_suffix(2);
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    int commas = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) ++commas;
    }
    return commas == 4 && !quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korimba::ParsedSettings parsed = korimba::parse_settings(text, kDefaultFile);
    check(parsed.problems.size() <= korimba::kSettingsTable.size(), "at most one problem per value", {{"text", text}});
    if (!storable(parsed.record.save_path)) return 0;

    const std::string line = korimba::format_settings_line(parsed.record);
    check(well_formed(line), "the written line is one record of five values", {{"text", text}, {"line", line}});
    const korimba::ParsedSettings again = korimba::parse_settings(line, "/somewhere/else.m3u");
    check(again.problems.empty(), "the written line reads back without a problem", {{"text", text}, {"line", line}});
    check(again.record == parsed.record, "the written line reads back as the same record",
          {{"text", text}, {"line", line}, {"path read back", again.record.save_path}});
    check(korimba::format_settings_line(again.record) == line, "writing the record read back gives the same line",
          {{"text", text}, {"line", line}});
    return 0;
}
