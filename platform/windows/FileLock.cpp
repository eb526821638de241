#include "platform/FileLock.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace korimba::platform {

// The file is renamed onto its own name. Renaming needs delete access, which
// the system refuses while another program holds the file open without
// letting others delete it (a player or an editor that has it open), and
// which is what replacing it needs too. The name stays as it was.
LockProbe probe_file_lock(const std::string& path) {
    const std::wstring wide = windows::widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return LockProbe::Unknown;
    if (::MoveFileExW(wide.c_str(), wide.c_str(), 0)) return LockProbe::Free;
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return LockProbe::Unknown;  // gone since the look-up
        default:
            return LockProbe::Held;
    }
}

}  // namespace korimba::platform
