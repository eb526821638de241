#pragma once
// The settings record: five values, always in this order. One table says how
// each is read and written.
//
//   #  value              kind             default
//   1  use_save_path      32-bit integer   0        (non-zero: on)
//   2  save_path          text             default_file
//   3  quit_after_output  32-bit integer   0        (non-zero: on)
//   4  skip_add_question  32-bit integer   0        (non-zero: on)
//   5  format             16-bit integer   1        (exactly 1: playlist; else HTML list)
//
// The record keeps the numbers as the file holds them: a stored 5 stays 5
// until the options are applied, which counts it as on.

#include <array>
#include <cstdint>
#include <string>

namespace korimba {

/// The five values of the settings file, as stored.
struct SettingsRecord {
    std::int32_t use_save_path = 0;      ///< value 1
    std::string save_path;               ///< value 2
    std::int32_t quit_after_output = 0;  ///< value 3
    std::int32_t skip_add_question = 0;  ///< value 4
    std::int16_t format = 1;             ///< value 5
    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

/// The kind of a value of the record.
enum class SettingKind {
    Int32,  ///< a 32-bit signed decimal integer
    Int16,  ///< a 16-bit signed decimal integer
    Text,   ///< a text written in double quotes
};

/// One column of the record: what it is called, how it is written and read.
struct SettingField {
    const char* name;             ///< the value's name, for korimba-cli's messages
    const char* label;            ///< the options dialog's label for it; null for none
    SettingKind kind;             ///< how it is written and read
    std::int32_t default_number;  ///< the default of a number (a text's default is default_file)
    std::int32_t (*number)(const SettingsRecord&);         ///< a number's value in a record
    void (*set_number)(SettingsRecord&, std::int32_t);    ///< stores a number read (in range)
};

/// The five columns in record order.
inline constexpr std::array<SettingField, 5> kSettingsTable = {{
    {"use_save_path", "保存場所指定", SettingKind::Int32, 0, [](const SettingsRecord& r) { return r.use_save_path; },
     [](SettingsRecord& r, std::int32_t v) { r.use_save_path = v; }},
    {"save_path", nullptr, SettingKind::Text, 0, nullptr, nullptr},
    {"quit_after_output", "自動終了", SettingKind::Int32, 0, [](const SettingsRecord& r) { return r.quit_after_output; },
     [](SettingsRecord& r, std::int32_t v) { r.quit_after_output = v; }},
    {"skip_add_question", "ファイルの追加確認をしない", SettingKind::Int32, 0, [](const SettingsRecord& r) { return r.skip_add_question; },
     [](SettingsRecord& r, std::int32_t v) { r.skip_add_question = v; }},
    {"format", "出力ファイル形式", SettingKind::Int16, 1, [](const SettingsRecord& r) { return std::int32_t{r.format}; },
     [](SettingsRecord& r, std::int32_t v) { r.format = static_cast<std::int16_t>(v); }},
}};

/// The stored value of `format` that selects the playlist.
inline constexpr std::int16_t kStoredPlaylist = 1;
/// The stored value the program writes for the HTML list.
inline constexpr std::int16_t kStoredHtmlList = 0;

/// How the window names the value called `name` (a table name): by its
/// label in the options dialog, 「保存場所指定」, or where it has none by its
/// place in the line, "2 番目の値".
std::string shown_setting_name(const std::string& name);

/// The record of the table's defaults, with `default_file` as the path.
SettingsRecord default_settings(const std::string& default_file);

}  // namespace korimba
