#include "platform/PathKind.h"

#include <windows.h>

#include <cerrno>

#include "platform/NativePath.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {

// Devices (NUL, CON) are refused as outputs here, as before.
bool names_stream(const std::string&) { return false; }

std::optional<int> own_stream_descriptor(const std::string&) { return std::nullopt; }

PathStatus path_status(const std::string& path) {
    const std::wstring wide = windows::openable_path(path);
    // No path of the system is longer than this (the "\\?\" form's limit):
    // told as too long rather than as missing.
    constexpr std::size_t kLongestPath = 32767;
    if (wide.size() > kLongestPath) return PathStatus{PathKind::None, ENAMETOOLONG};
    // Opening the path follows a link to its target, as stat does; asking only
    // for its attributes needs no access to its contents.
    const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A file held without any sharing still has attributes to read.
        if (error == ERROR_SHARING_VIOLATION) {
            const DWORD attributes = ::GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES)
                return PathStatus{(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File, 0};
        }
        // A name the system cannot hold (a control character, a "*") names no file.
        if (error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME) return PathStatus{PathKind::None, ENOENT};
        return PathStatus{PathKind::None, windows::errno_from(error), error};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    const DWORD type = ::GetFileType(handle);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!known) {
        // A device or a pipe has no file information.
        return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE ? PathStatus{PathKind::Other, 0}
                                                               : PathStatus{PathKind::None, windows::errno_from(error), error};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathStatus{PathKind::Folder, 0};
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 || type != FILE_TYPE_DISK)
        return PathStatus{PathKind::Other, 0};
    return PathStatus{PathKind::File, 0};
}

int create_user_only_folder(const std::string& path) {
    if (::CreateDirectoryW(windows::openable_path(path).c_str(), nullptr)) return 0;
    return windows::errno_from(::GetLastError());
}

}  // namespace korimba::platform
