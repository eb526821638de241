#pragma once
// The settings record: five values, always in this order.
//
//   #  value           kind                 default
//   1  save_place_flg  32-bit integer        0
//   2  save_path       text                 default_file
//   3  auto_end_flg    32-bit integer        0
//   4  no_add_chk_flg  32-bit integer        0
//   5  out_type        16-bit integer        1

#include <array>
#include <cstdint>
#include <string>

namespace korimba {

/// The kind of a value of the record.
enum class SettingKind {
    Int32,  ///< a 32-bit signed decimal integer
    Int16,  ///< a 16-bit signed decimal integer
    Text,   ///< a text written in double quotes
};

/// One row of the record's table.
struct SettingField {
    const char* name;         ///< the value's name (as in the program state)
    SettingKind kind;         ///< how it is written and read
    std::int32_t default_number;  ///< the default of a number (a text's default is default_file)
};

/// The five values in record order, with their defaults.
inline constexpr std::array<SettingField, 5> kSettingsTable = {{
    {"save_place_flg", SettingKind::Int32, 0},
    {"save_path", SettingKind::Text, 0},
    {"auto_end_flg", SettingKind::Int32, 0},
    {"no_add_chk_flg", SettingKind::Int32, 0},
    {"out_type", SettingKind::Int16, 1},
}};

/// The five values of the settings file.
struct SettingsRecord {
    std::int32_t save_place_flg = 0;  ///< value 1
    std::string save_path;            ///< value 2
    std::int32_t auto_end_flg = 0;    ///< value 3
    std::int32_t no_add_chk_flg = 0;  ///< value 4
    std::int16_t out_type = 1;        ///< value 5
    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

/// The record of the table's defaults, with `default_file` as the path.
SettingsRecord default_settings(const std::string& default_file);

}  // namespace korimba
