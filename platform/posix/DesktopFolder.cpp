#include "platform/DesktopFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/RegularFile.h"

namespace korimba::platform {
namespace {

// user-dirs.dirs holds a handful of short lines; what is past this is no such file.
constexpr std::size_t kUserDirsLimit = 64 * 1024;

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The value of one "XDG_DESKTOP_DIR=..." line as the shell would read it: in
// double quotes with backslash escapes, "$HOME" at the start expanded. Only
// absolute results count.
std::optional<std::string> desktop_value(const std::string& raw, const std::string& home) {
    std::string value;
    if (!raw.empty() && raw.front() == '"') {
        std::size_t i = 1;
        for (; i < raw.size() && raw[i] != '"'; ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            value += raw[i];
        }
        if (i >= raw.size()) return std::nullopt;  // no closing quote
    } else {
        value = raw;
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
    }
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) value = home + value.substr(5);
    // A NUL would end the name for the system, which would then look at another folder.
    if (value.empty() || value.front() != '/' || value.find('\0') != std::string::npos) return std::nullopt;
    return value;
}

}  // namespace

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return found->pw_dir;
    return "/";
}

std::string config_home() {
    // A relative value is invalid and is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    return home_folder() + "/.config";
}

std::optional<std::string> desktop_in_user_dirs(std::string_view text, const std::string& home) {
    std::optional<std::string> desktop;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        static const std::string kKey = "XDG_DESKTOP_DIR=";
        if (line.compare(start, kKey.size(), kKey) != 0) continue;
        // The last assignment wins, as when the shell sources the file.
        if (auto value = desktop_value(line.substr(start + kKey.size()), home)) desktop = std::move(value);
    }
    return desktop;
}

std::string desktop_folder_for(const std::string& home, const std::string& config_home) {
    // A FIFO or a device there must not stall the start or feed it endless bytes.
    const RegularFileRead dirs = read_regular_file(config_home + "/user-dirs.dirs", kUserDirsLimit);
    const std::string desktop = desktop_in_user_dirs(dirs.bytes, home).value_or(home + "/Desktop");
    return is_folder(desktop) ? desktop : home;
}

std::string desktop_folder() { return desktop_folder_for(home_folder(), config_home()); }

}  // namespace korimba::platform
