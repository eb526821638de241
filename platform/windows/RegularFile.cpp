/*
 * Reads the start of a regular file into memory, up to a limit set by the caller. The type check
 * and the reading use the same handle, so a path that is replaced in between cannot slip in
 * another kind of file.
 */
#include "platform/RegularFile.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/WideText.h"

namespace korimba::platform {

RegularFileRead read_regular_file(const std::string& path, std::size_t max_bytes) {
    RegularFileRead out;
    // Others may go on reading and writing it; a link is followed to its target.
    const HANDLE file = ::CreateFileW(windows::openable_path(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        out.error = windows::errno_from(::GetLastError());
        // ENOENT covers more than a missing file: errno_from also gives it for a missing folder,
        // drive or network share.
        out.status = out.error == ENOENT ? RegularFileRead::Status::Missing : RegularFileRead::Status::Failed;
        return out;
    }
    // Checked on the open handle: a folder, a device or a pipe is never read.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        ::CloseHandle(file);
        out.status = RegularFileRead::Status::NotRegular;
        return out;
    }
    char buffer[4096];
    // A limit of 5000 reads 4096 bytes, then 904. A longer file is cut at the limit and still
    // reported as Read.
    while (out.bytes.size() < max_bytes) {
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, max_bytes - out.bytes.size()));
        DWORD got = 0;
        if (!::ReadFile(file, buffer, wanted, &got, nullptr)) {
            out.error = windows::errno_from(::GetLastError());
            ::CloseHandle(file);
            // Bytes from earlier rounds are dropped, so an error does not come with part of a
            // file.
            out.bytes.clear();
            return out;
        }
        if (got == 0) break;
        out.bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    out.status = RegularFileRead::Status::Read;
    return out;
}

}  // namespace korimba::platform
