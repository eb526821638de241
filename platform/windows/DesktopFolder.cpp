#include "platform/DesktopFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/NativePath.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

bool is_folder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(windows::widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string environment(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value == nullptr ? std::string() : windows::narrow(value);
}

}  // namespace

std::string home_folder() {
    if (std::string profile = windows::known_folder(FOLDERID_Profile); !profile.empty()) return profile;
    if (std::string profile = environment(L"USERPROFILE"); !profile.empty()) return profile;
    return "C:\\";
}

// The roaming application data folder: settings that follow the user.
std::string config_home() {
    if (std::string roaming = windows::known_folder(FOLDERID_RoamingAppData); !roaming.empty()) return roaming;
    if (std::string roaming = environment(L"APPDATA"); !roaming.empty()) return roaming;
    return home_folder();
}

// Windows keeps no desktop setting in the configuration folder: the desktop
// is the home folder's "Desktop", or the home folder itself without one.
std::string desktop_folder_for(const std::string& home, const std::string&) {
    const bool ends_in_separator = !home.empty() && is_separator(home.back());
    std::string desktop = home + (ends_in_separator ? "" : "\\") + "Desktop";
    return is_folder(desktop) ? desktop : home;
}

std::string desktop_folder() {
    if (std::string desktop = windows::known_folder(FOLDERID_Desktop); !desktop.empty() && is_folder(desktop))
        return desktop;
    return desktop_folder_for(home_folder(), config_home());
}

}  // namespace korimba::platform
