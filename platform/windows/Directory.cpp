#include "platform/Directory.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <windows.h>

#include "platform/NativePath.h"
#include "platform/Utf8.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

// Names and paths are UTF-8 in the program and UTF-16 for the system. Unlike
// widen and narrow, an unpaired surrogate in a name is carried as its own
// three bytes (WTF-8), so that every listed name opens again as it was listed.
std::wstring wide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = decode_utf8(text, i, Utf8Rule::Wtf8);
        char32_t code = c.length == 0 ? 0xFFFD : c.code_point;
        const std::size_t used = c.length == 0 ? 1 : c.length;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (code >> 10));
            out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
        i += used;
    }
    return out;
}

void append_utf8(std::string& out, const wchar_t* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        char32_t code = static_cast<char16_t>(text[i]);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

bool is_drive_absolute(const std::wstring& p) {
    return p.size() >= 3 && ((p[0] | 0x20) >= L'a' && (p[0] | 0x20) <= L'z') && p[1] == L':' && is_separator(p[2]);
}

// The "\\?\" form of `path`, which passes the system's 260-character limit
// and keeps names as written: blanks and dots at the end of a name stay.
// Only a path that is not absolute goes through GetFullPathNameW, which
// would drop them.
std::wstring long_form(const std::string& path) {
    std::wstring p = wide(path);
    if (p.rfind(L"\\\\?\\", 0) == 0) return p;
    std::wstring out;
    if (is_drive_absolute(p)) {
        out = L"\\\\?\\" + p;
    } else if (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1])) {
        out = L"\\\\?\\UNC\\" + p.substr(2);
    } else {
        const DWORD need = ::GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
        if (need == 0) return p;
        std::wstring full(need, L'\0');
        const DWORD got = ::GetFullPathNameW(p.c_str(), need, full.data(), nullptr);
        full.resize(got);
        return got == 0 ? p : windows::long_form_of_full(full);
    }
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return out;
}

// How long the root of a "\\?\" path is: "\\?\C:\" or "\\?\UNC\server\share".
std::size_t root_length(const std::wstring& p) {
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        std::size_t at = p.find(L'\\', 8);  // after the server
        if (at == std::wstring::npos) return p.size();
        at = p.find(L'\\', at + 1);  // after the share
        return at == std::wstring::npos ? p.size() : at;
    }
    return p.size() >= 7 && p[5] == L':' ? 7 : 4;
}

std::wstring without_trailing_separators(std::wstring p) {
    const std::size_t root = root_length(p);
    while (p.size() > root && p.back() == L'\\') p.pop_back();
    return p;
}

std::wstring below(const std::wstring& folder, const wchar_t* name, std::size_t length) {
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    path.append(name, length);
    return path;
}

std::int64_t ticks_of(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

EntryInfo info_from(const BY_HANDLE_FILE_INFORMATION& data) {
    EntryInfo info;
    info.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.is_file = !info.is_folder;
    info.write_ticks = ticks_of(data.ftLastWriteTime);
    info.added_ticks = ticks_of(data.ftCreationTime);
    info.device = data.dwVolumeSerialNumber;
    info.inode = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
    return info;
}

bool is_name_surrogate_tag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// Opens `path` for reading its attributes and, when it is a folder, for
// listing it; links are followed unless `itself`. INVALID_HANDLE_VALUE with
// the reason in `error` when it fails.
HANDLE open_handle(const std::wstring& path, bool itself, bool to_list, int& error) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // Asking for the right to list makes a folder that may not be listed
    // fail here, as opening it does on POSIX systems.
    const DWORD access = FILE_READ_ATTRIBUTES | SYNCHRONIZE | (to_list ? FILE_LIST_DIRECTORY : 0);
    const HANDLE handle = ::CreateFileW(path.c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = windows::errno_from(::GetLastError());
    return handle;
}

std::optional<EntryInfo> stat_of(const std::wstring& path, bool itself) {
    int error = 0;
    const HANDLE handle = open_handle(path, itself, false, error);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION data{};
    std::optional<EntryInfo> info;
    if (::GetFileInformationByHandle(handle, &data)) {
        info = info_from(data);
        if (itself && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            FILE_ATTRIBUTE_TAG_INFO tag{};
            if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
                is_name_surrogate_tag(tag.ReparseTag)) {
                info->is_link = true;
                info->is_file = info->is_folder = false;
            }
        }
    }
    ::CloseHandle(handle);
    return info;
}

// Opens the folder `path` to list it; INVALID_HANDLE_VALUE, with the reason
// in `error`, when it is no folder that can be opened.
HANDLE open_folder(const std::wstring& path, int& error) {
    const HANDLE handle = open_handle(path, false, true, error);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data))
        error = windows::errno_from(::GetLastError());
    else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        error = ENOTDIR;  // nothing but folders is ever opened for listing
    else
        return handle;
    ::CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
}

EntryType type_of(const WIN32_FIND_DATAW& data) {
    // Symbolic links and junctions; a reparse point that names no tag (as
    // Wine shows the system's own links) is taken for a link too, so that it
    // follows the links' rules. Other reparse points (cloud files, for
    // instance) are what their folder bit says.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (data.dwReserved0 == 0 || is_name_surrogate_tag(data.dwReserved0)))
        return EntryType::Link;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryType::Folder;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryType::Special;
    return EntryType::File;
}

bool is_dot_or_dot_dot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Starts a listing of `folder`; INVALID_HANDLE_VALUE with `error` 0 when it
// holds nothing at all (a drive's root has no "." or ".."), or when
// `unopened` and it is gone or no folder any more since its parent listed it;
// else the reason, and the system's own code for it in `code`.
HANDLE find_first(const std::wstring& folder, bool unopened, WIN32_FIND_DATAW& data, int& error, DWORD& code) {
    const std::wstring pattern = below(folder, L"*", 1);
    HANDLE find = INVALID_HANDLE_VALUE;
    DWORD last = ERROR_SUCCESS;
    // A folder that another program is moving or removing this instant can
    // refuse the listing for a moment (a sharing violation); asked again once
    // that is over, it is gone or listed.
    for (int tries = 0; tries < 20; ++tries) {
        find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH);
        if (find != INVALID_HANDLE_VALUE) break;
        last = ::GetLastError();
        if (!unopened || last != ERROR_SHARING_VIOLATION) break;
        ::Sleep(1);
    }
    if (find == INVALID_HANDLE_VALUE) {
        const bool vanished = unopened && (last == ERROR_PATH_NOT_FOUND || last == ERROR_DIRECTORY ||
                                           last == ERROR_INVALID_NAME);
        error = last == ERROR_FILE_NOT_FOUND || last == ERROR_NO_MORE_FILES || vanished ? 0 : windows::errno_from(last);
        code = error == 0 ? 0 : last;
    }
    return find;
}

}  // namespace

Folder::~Folder() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
}

Folder::Folder(Folder&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

std::optional<Folder> Folder::open(const std::string& path) {
    int error = 0;
    return open(path, error);
}

std::optional<Folder> Folder::open(const std::string& path, int& error) {
    if (path.empty()) {
        error = ENOENT;
        return std::nullopt;
    }
    std::wstring full = without_trailing_separators(long_form(path));
    const HANDLE handle = open_folder(full, error);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    return Folder(std::move(full), handle);
}

std::optional<Folder> Folder::open_below(const char* path, std::size_t length, int& error) const {
    if (length == 0) {
        error = ENOENT;
        return std::nullopt;
    }
    std::wstring name = wide(std::string_view(path, length));
    for (wchar_t& c : name)
        if (c == L'/') c = L'\\';
    // Not opened yet: a listing goes by the path, and a folder's identity or
    // final path, which need the handle, are asked for only where a link or
    // a junction can make a loop. An open and a query per folder would be
    // two thirds of a walk (and on Windows each open passes every file
    // system filter, antivirus included).
    error = 0;
    return Folder(without_trailing_separators(below(path_, name.c_str(), name.size())), nullptr);
}

void* Folder::handle() const {
    if (handle_ == nullptr) {
        int error = 0;
        handle_ = open_folder(path_, error);
    }
    return handle_ == INVALID_HANDLE_VALUE ? nullptr : handle_;
}

// The walk checks each folder's identity against its listing on its own.
std::optional<Folder> Folder::open_inside(const char* path, std::size_t length, int& error) const {
    return open_below(path, length, error);
}

std::optional<Folder> Folder::open_parent() const {
    // Where the folder really is, links resolved: its parent there holds it.
    std::wstring final_path(MAX_PATH, L'\0');
    const HANDLE self = handle();
    if (self == nullptr) return std::nullopt;
    for (;;) {
        const DWORD got = ::GetFinalPathNameByHandleW(self, final_path.data(), static_cast<DWORD>(final_path.size()),
                                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (got == 0) return std::nullopt;
        if (got < final_path.size()) {
            final_path.resize(got);
            break;
        }
        final_path.resize(got + 1);
    }
    final_path = without_trailing_separators(windows::long_form_of_full(final_path));
    const std::size_t root = root_length(final_path);
    if (final_path.size() <= root) return std::nullopt;  // a root: nothing above it
    // A drive's root keeps its separator; a share's root has none.
    const std::size_t slash = final_path.rfind(L'\\');
    std::wstring parent = final_path.substr(0, slash < root ? root : slash);
    int error = 0;
    const HANDLE handle = open_folder(parent, error);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    return Folder(std::move(parent), handle);
}

bool Folder::list(const std::function<bool(std::string_view name, EntryType type)>& visit) const {
    WIN32_FIND_DATAW data{};
    int error = 0;
    DWORD code = 0;
    const HANDLE find = find_first(path_, handle_ == nullptr, data, error, code);
    if (find == INVALID_HANDLE_VALUE) return error == 0;
    std::string name;
    do {
        name.clear();
        append_utf8(name, data.cFileName, std::wcslen(data.cFileName));
        if (!visit(name, type_of(data))) break;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return true;
}

std::optional<EntryInfo> Folder::stat_entry(const char* name) const {
    const std::wstring wide_name = wide(name);
    return stat_of(below(path_, wide_name.c_str(), wide_name.size()), false);
}

std::optional<EntryInfo> Folder::stat_entry_itself(const char* name) const {
    const std::wstring wide_name = wide(name);
    return stat_of(below(path_, wide_name.c_str(), wide_name.size()), true);
}

// The creation time is in every stat already.
std::optional<EntryInfo> Folder::stat_entry_born(const char* name, bool follow_links) const {
    return follow_links ? stat_entry(name) : stat_entry_itself(name);
}

std::optional<EntryInfo> Folder::stat_path_born(const std::string& path) { return stat_path(path); }

std::optional<EntryInfo> Folder::stat_self() const {
    const HANDLE self = handle();
    BY_HANDLE_FILE_INFORMATION data{};
    if (self == nullptr || !::GetFileInformationByHandle(self, &data)) return std::nullopt;
    return info_from(data);
}

std::optional<EntryInfo> Folder::stat_path(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return stat_of(without_trailing_separators(long_form(path)), false);
}

FolderListing::FolderListing() : find_data_(new WIN32_FIND_DATAW{}) {}

FolderListing::~FolderListing() {
    if (find_ != nullptr) ::FindClose(find_);
    delete static_cast<WIN32_FIND_DATAW*>(find_data_);
}

void FolderListing::start(const Folder& folder) {
    if (find_ != nullptr) ::FindClose(find_);
    find_ = nullptr;
    has_entry_ = false;
    error_ = 0;
    DWORD code = 0;
    const HANDLE find = find_first(folder.path_, folder.handle_ == nullptr, *static_cast<WIN32_FIND_DATAW*>(find_data_),
                                   error_, code);
    system_code_ = code;
    if (find == INVALID_HANDLE_VALUE) return;
    find_ = find;
    has_entry_ = true;
}

bool FolderListing::next(std::string_view& name, EntryType& type) {
    auto& data = *static_cast<WIN32_FIND_DATAW*>(find_data_);
    while (find_ != nullptr) {
        if (!has_entry_) {
            if (!::FindNextFileW(find_, &data)) {
                const DWORD last = ::GetLastError();
                if (last != ERROR_NO_MORE_FILES) {
                    error_ = windows::errno_from(last);
                    system_code_ = last;
                }
                ::FindClose(find_);
                find_ = nullptr;
                return false;
            }
        }
        has_entry_ = false;
        if (is_dot_or_dot_dot(data.cFileName)) continue;
        name_.clear();
        append_utf8(name_, data.cFileName, std::wcslen(data.cFileName));
        name = name_;
        type = type_of(data);
        write_ticks_ = ticks_of(data.ftLastWriteTime);
        creation_ticks_ = ticks_of(data.ftCreationTime);
        return true;
    }
    return false;
}

unsigned usable_cpu_count() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

// Handles have no limit worth knowing.
std::size_t open_file_limit() { return 0; }

}  // namespace korimba::platform
