#pragma once
// The user's folders: home, the configuration folder and the desktop (on
// Windows the profile, the roaming application data folder and the known
// Desktop folder).

#include <string>

namespace korimba::platform {

/// $HOME, else the home folder of the user's account, else "/".
std::string home_folder();

/// $XDG_CONFIG_HOME when it is set to an absolute path, else `home_folder()` + "/.config";
/// on Windows the roaming application data folder (FOLDERID_RoamingAppData).
std::string config_home();

/// The desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs in `config_home()`
/// ("$HOME" expanded), else ~/Desktop; the home folder when that folder does
/// not exist. On Windows the known Desktop folder (FOLDERID_Desktop).
std::string desktop_folder();

/// `desktop_folder()` for the given home and configuration folders.
std::string desktop_folder_for(const std::string& home, const std::string& config_home);

}  // namespace korimba::platform
