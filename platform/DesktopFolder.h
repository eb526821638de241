#pragma once
// The user's folders: home, the configuration folder and the desktop (on
// Windows the profile, the roaming application data folder and the known
// Desktop folder).

#include <optional>
#include <string>
#include <string_view>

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

#ifndef _WIN32
/// The desktop that the text of a user-dirs.dirs names: the value of its last
/// XDG_DESKTOP_DIR line that is an absolute path ("$HOME" at the start
/// expanded to `home`) and holds no NUL; nothing when none does.
std::optional<std::string> desktop_in_user_dirs(std::string_view text, const std::string& home);
#endif

}  // namespace korimba::platform
