/*
 * Converts text between UTF-8 and UTF-16, brings paths into a form the system's calls can open,
 * and turns system error codes into errno values. A path is widened first and then looked at by
 * openable: a short ordinary one or a relative one passes through, and others get the long form,
 * after their names are resolved if one of them ends in a dot or a blank. The functions share no
 * state, so they can be called in any order.
 */
#include "platform/windows/WideText.h"

#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace korimba::platform::windows {

// The first call counts the units and the second fills them in. As the length is passed along, the
// text needs no terminator and the result holds none: the two bytes of "é" become one unit.
std::wstring widen(std::string_view utf8) {
    // The system call treats a length of 0 as an error, so an empty text is answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

// Counts and then fills, as widen does; "あ" is one unit and becomes three bytes.
std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

// "C:/a/b" becomes "\\?\C:\a\b". A UNC path loses its two leading separators: "\\server\share\a"
// becomes "\\?\UNC\server\share\a". A relative path must not come in here, as the prefix would be
// put before it all the same.
std::wstring long_form_of_full(const std::wstring& full) {
    if (full.rfind(L"\\\\?\\", 0) == 0) return full;
    const bool unc = full.size() >= 2 && (full[0] == L'\\' || full[0] == L'/') && (full[1] == L'\\' || full[1] == L'/');
    std::wstring out = unc ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    // Behind the "\\?\" prefix the system no longer takes "/" as a separator.
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return out;
}

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Whether a name in `path` ends in a dot or a blank, which the plain form
// drops ("Album." would open "Album"); "." and ".." are no such names.
bool has_name_ending_in_dot_or_blank(const std::wstring& path) {
    std::size_t begin = 0;
    while (begin < path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::wstring_view name(path.data() + begin, end - begin);
        if (!name.empty() && name != L"." && name != L".." && (name.back() == L'.' || name.back() == L' ')) return true;
        begin = end + 1;
    }
    return false;
}

// `path` (drive-absolute or UNC) with "." and empty names dropped and ".."
// taking the name before it, as the plain form would have it: the "\\?\"
// form takes every name literally.
std::wstring resolved_names(const std::wstring& path, bool unc) {
    // The root: "C:\" or "\\server\share\".
    std::size_t root_end = 3;
    if (unc) {
        // With "\\server\share\x" `at` starts at 2, stops at the separator at 8, goes on from 9 to
        // the one at 14 and ends at 15, so the root is "\\server\share\".
        std::size_t at = 2;
        for (int names = 0; names < 2 && at <= path.size(); ++names) {
            while (at < path.size() && !is_separator(path[at])) ++at;
            ++at;
        }
        // "\\server\share" has 14 units and leaves `at` at 15, one past the end; the root then
        // gets its missing separator below.
        root_end = std::min(at, path.size());
    }
    std::wstring root = path.substr(0, root_end);
    if (!root.empty() && !is_separator(root.back())) root += L'\\';
    std::vector<std::wstring> names;
    std::size_t begin = root_end;
    // The round with `begin` at the very end yields an empty name, which is dropped.
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !is_separator(path[end])) ++end;
        std::wstring name = path.substr(begin, end - begin);
        if (name == L"..") {
            // At the root ".." has nothing to take away and is dropped: "C:\a\..\..\b." becomes
            // "C:\b.".
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(std::move(name));
        }
        begin = end + 1;
    }
    std::wstring out = root;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i == 0 ? L"" : L"\\") + names[i];
    return out;
}

}  // namespace

std::wstring openable(std::wstring path) {
    // MAX_PATH is 260, which makes this 248: a path of 247 units goes through as it is, one of 248
    // gets the prefix.
    constexpr std::size_t kShortest = MAX_PATH - 12;
    // Names in this form are literal already, so nothing in it is resolved or replaced.
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    const bool trailing = has_name_ending_in_dot_or_blank(path);
    if (path.size() < kShortest && !trailing) return path;
    const bool unc = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    const bool drive = path.size() >= 3 && path[1] == L':' && is_separator(path[2]);
    // Without a root there is nothing to put the prefix before, so a relative path, or one such as
    // "C:name", stays as it is even when long.
    if (!unc && !drive) return path;
    // A name's trailing dots and blanks are part of it, at any length.
    return long_form_of_full(trailing ? resolved_names(path, unc) : path);
}

std::wstring openable_path(std::string_view path) { return openable(widen(path)); }

// Several codes share one errno value, so the way back is lost; a caller that wants the system's
// own message has to keep `error` too. Codes without a case become EIO.
int errno_from(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return ENOENT;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
        // A file the system cannot reach (an offline cloud file, say): no lack of rights.
        case ERROR_CANT_ACCESS_FILE: return EPERM;
        case ERROR_NOT_READY: return ENXIO;  // a drive without its medium
        case ERROR_UNEXP_NET_ERR:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_BAD_NET_RESP: return ENETDOWN;
        case ERROR_NETNAME_DELETED: return ECONNRESET;
        case ERROR_SEM_TIMEOUT: return ETIMEDOUT;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY: return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        default: return EIO;
    }
}

std::string known_folder(const GUID& id) {
    // Begins as null so that CoTaskMemFree can be called whether or not the system filled it in;
    // the block has to be released after a failure too.
    PWSTR path = nullptr;
    std::string folder;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr) folder = narrow(path);
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace korimba::platform::windows
