#pragma once
// A folder tree built by a test and removed afterwards. Relative paths are
// written with "/"; on Windows they are made with "\" and in the "\\?\" form,
// so that names ending in a blank or a dot, and paths past 260 characters,
// are made as written.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korimba::testing {

#ifdef _WIN32
namespace temp_tree_detail {

inline std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

inline std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The "\\?\" form of an absolute path.
inline std::wstring long_form(const std::string& path) { return L"\\\\?\\" + wide(path); }

// Removes `path` and all below it; links are removed, never followed.
inline void remove_all(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(path.c_str());
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW data{};
        const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") remove_all(path + L"\\" + name);
            } while (::FindNextFileW(find, &data));
            ::FindClose(find);
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

}  // namespace temp_tree_detail
#endif

class TempTree {
public:
#ifdef _WIN32
    TempTree() {
        using namespace temp_tree_detail;
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        if (n == 0) throw std::runtime_error("GetTempPathW failed");
        std::wstring base(temp, n);
        std::wstring long_base(32768, L'\0');
        const DWORD got = ::GetLongPathNameW(base.c_str(), long_base.data(), static_cast<DWORD>(long_base.size()));
        if (got > 0 && got < long_base.size()) base.assign(long_base.data(), got);
        if (base.back() != L'\\') base += L'\\';
        static unsigned serial = 0;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::wstring candidate = base + L"korimba-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                           std::to_wstring(++serial);
            if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
                root_ = narrow(candidate);
                return;
            }
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempTree() { temp_tree_detail::remove_all(temp_tree_detail::long_form(root_)); }
#else
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/korimba-test-XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = templ;
    }
    ~TempTree() {
        // rm walks relative to descriptors, so trees deeper than PATH_MAX go
        // too; chmod first, so that an unreadable folder a test made goes.
        const std::string quoted = "'" + root_ + "'";
        const int status = std::system(("chmod -R u+rwx " + quoted + " 2>/dev/null; rm -rf " + quoted).c_str());
        (void)status;
    }
#endif
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    /// The separator of the system's paths.
#ifdef _WIN32
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif

    /// The root, without a trailing separator.
    const std::string& root() const { return root_; }
    /// root + separator + relative, each "/" in it as the system's separator.
    std::string path(const std::string& relative) const { return root_ + kSeparator + native(relative); }

    /// Makes the folder (and its parents) below the root.
    std::string folder(const std::string& relative) const {
        const std::string rel = native(relative);
        std::string current = root_;
        std::size_t pos = 0;
        while (pos < rel.size()) {
            std::size_t end = rel.find(kSeparator, pos);
            if (end == std::string::npos) end = rel.size();
            current += kSeparator + rel.substr(pos, end - pos);
            make_folder(current);
            pos = end + 1;
        }
        return current;
    }

    /// Makes an empty file (and its folders); returns its full path.
    std::string file(const std::string& relative) const {
        const std::string rel = native(relative);
        const auto slash = rel.rfind(kSeparator);
        if (slash != std::string::npos) folder(rel.substr(0, slash));
        const std::string full = root_ + kSeparator + rel;
        make_file(full);
        return full;
    }

#ifdef _WIN32
    /// Sets a file's last write to `unix_seconds` + `nanoseconds`.
    static void set_write_time(const std::string& full, std::int64_t unix_seconds, long nanoseconds = 0) {
        const std::int64_t ticks = unix_seconds * 10000000LL + nanoseconds / 100 + 116444736000000000LL;
        FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
        const HANDLE file = ::CreateFileW(temp_tree_detail::long_form(full).c_str(), FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr);
        const bool ok = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, &time, &time);
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        if (!ok) throw std::runtime_error("SetFileTime failed for " + full);
    }

    /// Makes a symbolic link at `relative` pointing to `target` (a folder
    /// link when the target is a folder); throws when the system refuses.
    std::string link(const std::string& target, const std::string& relative) const {
        const std::string full = path(relative);
        std::wstring wide_target = temp_tree_detail::wide(native(target));
        // A relative target is found from the link's folder.
        std::wstring resolved = wide_target;
        const bool absolute = wide_target.size() >= 2 && (wide_target[1] == L':' || wide_target[0] == L'\\');
        if (!absolute) resolved = temp_tree_detail::wide(full.substr(0, full.rfind(kSeparator) + 1)) + wide_target;
        const DWORD attributes = ::GetFileAttributesW(resolved.c_str());
        DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
        if (!::CreateSymbolicLinkW(temp_tree_detail::long_form(full).c_str(), wide_target.c_str(), flags))
            throw std::runtime_error("CreateSymbolicLinkW failed (" + std::to_string(::GetLastError()) + ")");
        return full;
    }

    /// Whether this system lets the test make links to folders.
    static bool can_link() {
        static const bool can = [] {
            try {
                TempTree tree;
                tree.folder("target");
                tree.link(tree.path("target"), "link");
                // Some systems say yes and make nothing.
                const DWORD made = ::GetFileAttributesW(temp_tree_detail::long_form(tree.path("link")).c_str());
                return made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            } catch (const std::exception&) {
                return false;
            }
        }();
        return can;
    }
#else
    /// Sets a file's last write to `unix_seconds` + `nanoseconds`.
    static void set_write_time(const std::string& full, std::int64_t unix_seconds, long nanoseconds = 0) {
        timespec times[2];
        times[0].tv_sec = static_cast<time_t>(unix_seconds);
        times[0].tv_nsec = nanoseconds;
        times[1] = times[0];
        if (::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            throw std::runtime_error("utimensat failed for " + full);
    }

    /// Makes a symbolic link at `relative` pointing to `target`.
    std::string link(const std::string& target, const std::string& relative) const {
        const std::string full = path(relative);
        if (::symlink(target.c_str(), full.c_str()) != 0) throw std::runtime_error("symlink failed");
        return full;
    }

    /// Whether this system lets the test make links to folders.
    static bool can_link() { return true; }
#endif

private:
    static std::string native(std::string relative) {
        for (char& c : relative)
            if (c == '/') c = kSeparator;
        return relative;
    }
#ifdef _WIN32
    static void make_folder(const std::string& full) { ::CreateDirectoryW(temp_tree_detail::long_form(full).c_str(), nullptr); }
    static void make_file(const std::string& full) {
        const HANDLE file = ::CreateFileW(temp_tree_detail::long_form(full).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    }
#else
    static void make_folder(const std::string& full) { ::mkdir(full.c_str(), 0755); }
    static void make_file(const std::string& full) { std::ofstream(full, std::ios::binary).flush(); }
#endif
    std::string root_;
};

}  // namespace korimba::testing
