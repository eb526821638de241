#include "core/settings/SettingsPlace.h"

#include <filesystem>
#include <system_error>

#include "platform/DesktopFolder.h"
#include "platform/ProgramFolder.h"

namespace korimba {

std::string choose_settings_path(const SettingsPlaceInput& input) {
    if (!input.program_folder.empty() && input.file_in_program_folder)
        return input.program_folder + "/" + kSettingsFileName;
    return input.config_home + "/korimba/" + kSettingsFileName;
}

std::string settings_path() {
    SettingsPlaceInput input;
    input.program_folder = platform::program_folder();
    if (!input.program_folder.empty()) {
        std::error_code ec;
        // Whatever stands there under that name counts: a FIFO or a folder is
        // then told as a bad settings file, not silently passed over.
        input.file_in_program_folder =
            std::filesystem::exists(input.program_folder + "/" + kSettingsFileName, ec);
    }
    input.config_home = platform::config_home();
    return choose_settings_path(input);
}

}  // namespace korimba
