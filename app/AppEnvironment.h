#pragma once
// What the main window takes from the machine: the settings file's place, the
// desktop folder lookup and the clock. The program uses the system's; tests
// pass temporary folders and a fixed time, so that none touches the real home.

#include <functional>
#include <string>

#include "platform/LocalTime.h"

namespace korimba {

struct AppEnvironment {
    std::string settings_path;                    ///< the settings file (TOVEN.ini)
    std::function<std::string()> desktop_folder;  ///< the desktop folder lookup
    std::function<platform::CivilTime()> now;     ///< the current local time

    /// The program's own: settings_path(), platform::desktop_folder(), platform::now_local().
    static AppEnvironment system();
};

}  // namespace korimba
