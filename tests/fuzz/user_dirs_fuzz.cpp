// The reader of user-dirs.dirs. The input is the file's text; the desktop it
// names, if any, is an absolute path without a NUL, and lines that do not
// assign XDG_DESKTOP_DIR change nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DesktopFolder.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/user";
    const std::optional<std::string> desktop = korimba::platform::desktop_in_user_dirs(text, home);
    if (desktop) {
        check(!desktop->empty() && desktop->front() == '/', "the desktop is an absolute path", {{"text", text}});
        check(desktop->find('\0') == std::string::npos, "the desktop holds no NUL", {{"text", text}, {"desktop", *desktop}});
    }
    // Another line in front that assigns something else is no assignment of the desktop.
    const std::string other = "XDG_MUSIC_DIR=\"$HOME/Music\"\n# XDG_DESKTOP_DIR=\"/commented\"\n" + std::string(text);
    check(korimba::platform::desktop_in_user_dirs(other, home) == desktop, "other lines change nothing", {{"text", text}});
    return 0;
}
