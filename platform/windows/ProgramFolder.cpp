#include "platform/ProgramFolder.h"

#include <windows.h>

#include <string>

#include "platform/windows/WideText.h"

namespace korimba::platform {

std::string program_folder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A name that did not fit is cut off and fills the buffer.
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const auto separator = buffer.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    // "C:\" keeps its separator: "C:" alone is the current folder of drive C.
    const bool drive_root = separator == 2 && buffer[1] == L':';
    return windows::narrow(std::wstring_view(buffer).substr(0, drive_root ? separator + 1 : separator));
}

}  // namespace korimba::platform
