#include "core/settings/SettingsRecord.h"

namespace korimba {

SettingsRecord default_settings(const std::string& default_file) {
    SettingsRecord r;
    for (const SettingField& field : kSettingsTable) {
        if (field.kind == SettingKind::Text)
            r.save_path = default_file;
        else
            field.set_number(r, field.default_number);
    }
    return r;
}

}  // namespace korimba
