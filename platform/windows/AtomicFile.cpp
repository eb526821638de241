#include "platform/AtomicFile.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/AtomicWriteSteps.h"
#include "platform/NativePath.h"
#include "platform/PathKind.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

using windows::errno_from;
using windows::narrow;
using windows::openable;
using windows::widen;

// A link (a symbolic link or a junction) is followed, so that the file it
// names is replaced and the link stays; a dangling one is replaced itself.
std::wstring resolve_target(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(openable(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
    const HANDLE file = ::CreateFileW(openable(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    if (n >= target.size()) {
        target.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(file);
    if (n == 0 || n >= target.size()) return path;
    target.resize(n);
    // "\\?\C:\..." as plain "C:\..."; a "\\?\UNC\..." path stays as it is.
    if (target.rfind(L"\\\\?\\", 0) == 0 && target.size() > 6 && target[5] == L':') target.erase(0, 4);
    return target;
}

std::wstring folder_of(const std::wstring& path) {
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        // "C:name" lies in drive C's current folder.
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
    }
    if (separator == 0 || (separator == 2 && path[1] == L':')) return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

std::wstring name_of(const std::wstring& path) {
    const auto separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring random_suffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}() ^ ::GetCurrentProcessId()};
    return atomic_write::temporary_suffix<wchar_t>(engine);
}

std::wstring folder_with_separator(const std::wstring& target) {
    std::wstring folder = folder_of(target);
    if (!folder.empty() && !is_separator(folder.back()) && folder.back() != L':') folder += L'\\';
    return folder;
}

std::wstring temporary_prefix(const std::wstring& target) {
    return atomic_write::temporary_prefix<wchar_t>(name_of(target));
}

// Removes the temporary files of `target` that earlier writes left behind
// (a crash, a killed program). A write under way holds its file open without
// sharing, so the system refuses to delete that one.
void remove_abandoned_temporaries(const std::wstring& target) {
    const std::wstring folder = folder_with_separator(target);
    const std::wstring prefix = temporary_prefix(target);
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(openable(folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name = found.cFileName;
        // The pattern also matches short names and longer ones: only our own shape counts.
        if (!atomic_write::is_temporary_name<wchar_t>(name, prefix)) continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        ::DeleteFileW(openable(folder + std::wstring(name)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// Creates the temporary file beside `target`, so that the final rename stays
// on one volume. Nobody else may open it while it is written.
HANDLE create_temporary(const std::wstring& target, std::wstring& temp_path, DWORD& error) {
    const std::wstring start = folder_with_separator(target) + temporary_prefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = start + random_suffix();
        const HANDLE file = ::CreateFileW(openable(temp_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    error = ERROR_FILE_EXISTS;
    return INVALID_HANDLE_VALUE;
}

long default_write(int fd, const char* data, std::size_t size) {
    // _write takes an unsigned int count; a larger text goes in several calls.
    const unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
    return ::_write(fd, data, chunk);
}

}  // namespace

WriteResult write_file_atomically(const std::string& path, std::string_view contents, const WriteCall& write_call) {
    return write_file_atomically(
        path, [contents](const std::function<bool(std::string_view)>& put) { put(contents); }, write_call);
}

WriteResult write_file_atomically(const std::string& path, const ByteSource& source, const WriteCall& write_call) {
    if (path.empty()) return WriteResult::failure(ENOENT);
    // The system would take the name only up to a NUL: another file.
    if (path.find('\0') != std::string::npos) return WriteResult::failure(EINVAL);
    // A device (NUL, CON, a port) is never replaced by a plain file; the
    // system knows those names in every folder, without attributes to show.
    if (path_status(path).kind == PathKind::Other) return WriteResult::failure(EINVAL);
    const std::wstring target = resolve_target(widen(path));

    const DWORD old_attributes = ::GetFileAttributesW(openable(target).c_str());
    const bool had_old = old_attributes != INVALID_FILE_ATTRIBUTES;
    if (had_old && (old_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return WriteResult::failure(EISDIR, ERROR_ACCESS_DENIED);
    // A device is never replaced by a plain file.
    if (had_old && (old_attributes & FILE_ATTRIBUTE_DEVICE) != 0) return WriteResult::failure(EINVAL);
    // A file marked read-only is the user's word that it stays as it is.
    if (had_old && (old_attributes & FILE_ATTRIBUTE_READONLY) != 0) return WriteResult::read_only_file();

    remove_abandoned_temporaries(target);
    std::wstring temp_path;
    DWORD create_error = 0;
    const HANDLE file = create_temporary(target, temp_path, create_error);
    if (file == INVALID_HANDLE_VALUE) return WriteResult::failure(errno_from(create_error), create_error);
    // The handle becomes a C descriptor, which the write call takes; closing
    // the descriptor closes the handle.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        ::DeleteFileW(openable(temp_path).c_str());
        return WriteResult::failure(EMFILE);
    }

    const auto fail = [&](int error, DWORD code) {
        ::_close(fd);
        ::DeleteFileW(openable(temp_path).c_str());
        return WriteResult::failure(error, code);
    };

    if (const int error = atomic_write::write_pieces(fd, source, write_call ? write_call : default_write); error != 0)
        return fail(error, 0);
    if (!::FlushFileBuffers(file)) {
        const DWORD code = ::GetLastError();
        return fail(errno_from(code), code);
    }
    if (::_close(fd) != 0) {
        const int error = errno;
        ::DeleteFileW(openable(temp_path).c_str());
        return WriteResult::failure(error);
    }
    // The old file's hidden, system and archive marks carry over, as the
    // permission bits do on POSIX.
    if (had_old) {
        const DWORD carried = old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (carried != 0) ::SetFileAttributesW(openable(temp_path).c_str(), carried);
    }
    if (!::MoveFileExW(openable(temp_path).c_str(), openable(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        ::DeleteFileW(openable(temp_path).c_str());
        return WriteResult::failure(errno_from(code), code);
    }
    return {};
}

}  // namespace korimba::platform
