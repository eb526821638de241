#include "platform/FileLock.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace korimba::platform {

// Replacing the file needs what an open for delete access with no sharing
// needs: that nobody holds it open to read, write or delete it. A program
// that shares all three (FILE_SHARE_DELETE too) still holds it, and the
// replace would then be refused; renaming it onto its own name would not
// show that. Nothing is read, written or deleted; the handle is closed at once.
LockProbe probe_file_lock(const std::string& path) {
    const std::wstring wide = windows::openable_path(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return LockProbe::Unknown;
    const HANDLE file = ::CreateFileW(wide.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return LockProbe::Free;
    }
    switch (::GetLastError()) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return LockProbe::Held;
        default:
            // Gone since the look-up, or no right to delete it: not in use;
            // the write tells what stops it.
            return LockProbe::Unknown;
    }
}

}  // namespace korimba::platform
