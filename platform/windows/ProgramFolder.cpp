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

bool is_writable_folder(const std::string& folder) {
    const std::wstring wide = windows::widen(folder);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    // Access rules on Windows (ACLs, a read-only medium, virtualised program
    // folders) are only known for sure by trying: a file that goes at its close.
    const bool ends_in_separator = wide.back() == L'\\' || wide.back() == L'/';
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::wstring probe = wide + (ends_in_separator ? L"" : L"\\") + L".korimba-probe-" +
                                   std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                          nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

}  // namespace korimba::platform
