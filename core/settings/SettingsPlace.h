#pragma once
// Where the settings file lives: TOVEN.ini in the program's folder when it
// already exists there (a portable copy of the program); otherwise in the
// user's configuration folder, $XDG_CONFIG_HOME/korimba/TOVEN.ini (~/.config
// when unset). The program's folder is never chosen for a new file: an
// installed program may well be able to write beside itself (run as root, or
// from ~/.local/bin), and its settings would then follow whoever ran it.

#include <string>

#include "core/text/PathParts.h"

namespace korimba {

/// The settings file's name.
inline constexpr const char* kSettingsFileName = "TOVEN.ini";

/// What the choice of place depends on.
struct SettingsPlaceInput {
    std::string program_folder;           ///< the folder of the program's executable
    bool file_in_program_folder = false;  ///< TOVEN.ini exists there
    std::string config_home;              ///< $XDG_CONFIG_HOME, or ~/.config
    PathStyle style = kNativePathStyle;   ///< how the paths are joined
};

/// The settings path for `input`: program_folder + separator + "TOVEN.ini"
/// (joined with no test for a separator already there, so a program in a
/// drive's root gets "C:\\TOVEN.ini") when the file is there, else
/// config_home + separator + "korimba" + separator + "TOVEN.ini".
std::string choose_settings_path(const SettingsPlaceInput& input);

/// The settings path of this program on this machine.
std::string settings_path();

}  // namespace korimba
