/*
 * Builds the default record and the names shown for its values by walking kSettingsTable, so both
 * follow the table's rows and their order.
 */
#include "core/settings/SettingsRecord.h"

namespace korimba {

SettingsRecord default_settings(const std::string& default_file) {
    SettingsRecord r;
    for (const SettingField& field : kSettingsTable) {
        // The text row has a null set_number, so it must be branched off before the call below.
        if (field.kind == SettingKind::Text)
            r.save_path = default_file;
        else
            field.set_number(r, field.default_number);
    }
    return r;
}

std::string shown_setting_name(const std::string& name) {
    for (std::size_t i = 0; i < kSettingsTable.size(); ++i) {
        const SettingField& field = kSettingsTable[i];
        if (name != field.name) continue;
        if (field.label != nullptr) return std::string("「") + field.label + "」";
        return std::to_string(i + 1) + " 番目の値";
    }
    return name;
}

}  // namespace korimba
