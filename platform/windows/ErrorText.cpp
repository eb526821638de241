#include "platform/ErrorText.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

// The Windows error each errno value stands for: the kinds of errno_from,
// and the values the C runtime and this program's own checks give.
DWORD windows_error_of(int error) {
    switch (error) {
        // What the system itself says when a folder is opened as a file.
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EFBIG: return ERROR_DISK_FULL;
        case EPIPE: return ERROR_BROKEN_PIPE;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case ENOTSUP: return ERROR_NOT_SUPPORTED;
        case ENETUNREACH: return ERROR_NETWORK_UNREACHABLE;
        case EINTR: return ERROR_OPERATION_ABORTED;
        case ECANCELED: return ERROR_CANCELLED;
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
        default: return ERROR_SUCCESS;
    }
}

// The system's message for `code`, without its line break and full stop,
// which the reasons' sentences add themselves; empty when it has none.
std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    // Language 0: the user's language, else the system's, else English.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                                message.back() == L'.' || message.back() == L'\x3002'))
        message.pop_back();
    return windows::narrow(message);
}

}  // namespace

std::string error_text(int error) {
    const DWORD code = windows_error_of(error);
    std::string text = code == ERROR_SUCCESS ? std::string() : system_message(code);
    // A value with no Windows error of its own (none this program gives) is
    // named by its number rather than by the C library's English name.
    if (text.empty()) text = "error " + std::to_string(error);
    return text;
}

std::string error_text(int error, SystemCode code) {
    if (code != 0) {
        std::string text = system_message(code);
        if (!text.empty()) return text;
    }
    return error_text(error);
}

}  // namespace korimba::platform
