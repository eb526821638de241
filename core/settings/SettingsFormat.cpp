/*
 * Turns a settings record into the settings file's line and back. Both directions walk
 * kSettingsTable, so the table's order is the order of the values in the file. The reader starts
 * from a complete default record and overwrites it value by value: a broken value costs only
 * itself, while a line that ends early leaves the rest at their defaults.
 */
#include "core/settings/SettingsFormat.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace korimba {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A decimal integer that fits [low, high]; blanks after it are allowed.
std::optional<std::int32_t> read_integer(std::string_view text, std::int64_t low, std::int64_t high) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so "+5" has to lose its sign first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses leftovers: "12x" stops at the x. The range check makes the cast below
    // lossless; with 16-bit bounds "40000" gives nullopt.
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string format_settings_line(const SettingsRecord& record) {
    std::string line;
    for (const SettingField& field : kSettingsTable) {
        // Each field appends at least one character, an empty path its two quotes, so an empty
        // line means the first field.
        if (!line.empty()) line += ',';
        if (field.kind == SettingKind::Text)
            line += '"' + record.save_path + '"';
        else
            line += std::to_string(field.number(record));
    }
    return line + "\r\n";
}

ParsedSettings parse_settings(std::string_view text, const std::string& default_file) {
    ParsedSettings out;
    out.record = default_settings(default_file);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));

    std::size_t pos = 0;
    // From here on, more says whether a value is still due at pos. A comma at the very end keeps
    // it true, so the value after it counts as present but empty, not as missing.
    bool more = line.find_first_not_of(" \t") != std::string_view::npos;
    for (const SettingField& field : kSettingsTable) {
        if (!more) {
            out.problems.push_back({SettingsProblem::Kind::Missing, {}, field.name, {}, 0, {}});
            break;
        }
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        std::string_view value;
        if (pos < line.size() && line[pos] == '"') {
            const std::size_t close = line.find('"', pos + 1);
            // Without a closing quote the value takes the rest of the line, commas included, and
            // the next field is found missing.
            value = line.substr(pos + 1, close == std::string_view::npos ? std::string_view::npos : close - pos - 1);
            pos = close == std::string_view::npos ? line.size() : close + 1;
            // Whatever stands between the closing quote and the comma is passed over.
            const std::size_t comma = line.find(',', pos);
            more = comma != std::string_view::npos;
            pos = more ? comma + 1 : line.size();
        } else {
            const std::size_t comma = line.find(',', pos);
            value = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
            more = comma != std::string_view::npos;
            // pos stays at or below line.size(), which substr needs in order not to throw.
            pos = more ? comma + 1 : line.size();
        }

        if (field.kind == SettingKind::Text) {
            // Every path user reads up to a NUL: the file written and the one
            // named would differ.
            if (value.find('\0') != std::string_view::npos)
                out.problems.push_back({SettingsProblem::Kind::NulInPath, {}, field.name, std::string(value), 0, {}});
            else
                out.record.save_path = std::string(value);
            continue;
        }
        const bool wide = field.kind == SettingKind::Int32;
        const auto number = wide ? read_integer(value, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max())
                                 : read_integer(value, std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max());
        if (!number) {
            out.problems.push_back({SettingsProblem::Kind::NotInteger, {}, field.name, std::string(value), 0, {}});
            continue;
        }
        field.set_number(out.record, *number);
    }
    return out;
}

}  // namespace korimba
