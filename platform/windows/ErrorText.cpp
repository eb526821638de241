/*
 * Puts an errno value into the words Windows itself uses for such an error. The value is mapped to
 * a Windows error code, the system's message for that code is fetched and trimmed at its end, and
 * the result goes out as UTF-8. A value without a mapping, or a message with nothing left after
 * trimming, gets the C library's strerror text instead.
 */
#include "platform/ErrorText.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

// The Windows error each errno value of errno_from stands for.
DWORD windows_error_of(int error) {
    // Several Windows errors share one errno value in errno_from, so the way back picks one of
    // them: ERROR_PATH_NOT_FOUND became ENOENT there and is told here as ERROR_FILE_NOT_FOUND.
    switch (error) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_DIRECTORY;
        case EACCES: return ERROR_ACCESS_DENIED;
        case EPERM: return ERROR_CANT_ACCESS_FILE;
        case EBUSY: return ERROR_SHARING_VIOLATION;
        case ENOSPC: return ERROR_DISK_FULL;
        case EEXIST: return ERROR_FILE_EXISTS;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL: return ERROR_INVALID_NAME;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENXIO: return ERROR_NOT_READY;
        case ENETDOWN: return ERROR_UNEXP_NET_ERR;
        case ECONNRESET: return ERROR_NETNAME_DELETED;
        case ETIMEDOUT: return ERROR_SEM_TIMEOUT;
        case EIO: return ERROR_IO_DEVICE;
        // Doubles as the mark for "no mapping", which error_text tests for.
        default: return ERROR_SUCCESS;
    }
}

}  // namespace

std::string error_text(int error) {
    const DWORD code = windows_error_of(error);
    if (code == ERROR_SUCCESS) return std::strerror(error);
    // The system allocates the buffer and stores its address here, hence the cast of &text; it
    // stays null on failure, which LocalFree accepts.
    wchar_t* text = nullptr;
    // Language 0: the user's language, else the system's, else English.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    // The messages end in a line break, and most in a full stop, which the reasons' sentences add themselves.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                                message.back() == L'.' || message.back() == L'\x3002'))
        message.pop_back();
    if (message.empty()) return std::strerror(error);
    return windows::narrow(message);
}

}  // namespace korimba::platform
