#include "core/settings/SettingsPlace.h"

#include "platform/DesktopFolder.h"
#include "platform/PathKind.h"
#include "platform/ProgramFolder.h"

namespace korimba {

std::string choose_settings_path(const SettingsPlaceInput& input) {
    const std::string separator(path_separator(input.style));
    if (!input.program_folder.empty() && input.file_in_program_folder)
        return input.program_folder + separator + kSettingsFileName;
    return input.config_home + separator + "korimba" + separator + kSettingsFileName;
}

std::string settings_path() {
    SettingsPlaceInput input;
    input.program_folder = platform::program_folder();
    if (!input.program_folder.empty()) {
        const std::string beside_program =
            input.program_folder + std::string(path_separator(kNativePathStyle)) + kSettingsFileName;
        // Whatever stands there under that name counts: a FIFO or a folder is
        // then told as a bad settings file, not silently passed over.
        input.file_in_program_folder = platform::path_status(beside_program).kind != platform::PathKind::None;
    }
    input.config_home = platform::config_home();
    return choose_settings_path(input);
}

}  // namespace korimba
