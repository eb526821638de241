#include "core/settings/SettingsRecord.h"

namespace korimba {

SettingsRecord default_settings(const std::string& default_file) {
    SettingsRecord r;
    r.save_place_flg = kSettingsTable[0].default_number;
    r.save_path = default_file;
    r.auto_end_flg = kSettingsTable[2].default_number;
    r.no_add_chk_flg = kSettingsTable[3].default_number;
    r.out_type = static_cast<std::int16_t>(kSettingsTable[4].default_number);
    return r;
}

}  // namespace korimba
