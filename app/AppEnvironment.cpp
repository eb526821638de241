/*
 * Binds the environment to the real machine: the settings path is fixed here, while folder and
 * clock are asked anew at each call.
 */
#include "app/AppEnvironment.h"

#include "core/settings/SettingsPlace.h"
#include "platform/DesktopFolder.h"

namespace korimba {

AppEnvironment AppEnvironment::system() {
    AppEnvironment env;
    env.settings_path = korimba::settings_path();
    env.desktop_folder = [] { return platform::desktop_folder(); };
    env.now = [] { return platform::now_local(); };
    return env;
}

}  // namespace korimba
