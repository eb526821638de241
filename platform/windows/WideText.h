#pragma once
// The Windows side of the platform boundary: the core's texts and file names
// are UTF-8, the system's wide (W) functions take UTF-16; and the system's
// error codes become the errno values the core reports everywhere.

#include <windows.h>

#include <string>
#include <string_view>

namespace korimba::platform::windows {

/// UTF-8 as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring widen(std::string_view utf8);

/// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

/// The "\\?\" form of the full path `full` ("C:\..." or "\\server\share\..."):
/// it passes the system's 260-character limit and keeps names as written.
std::wstring long_form_of_full(const std::wstring& full);

/// `path` as every path-taking call of the system takes it, whatever its
/// length: a full path that a call could find too long (248 units or more:
/// CreateDirectoryW's limit, the lowest), or one with a name that ends in a
/// dot or a blank (which the plain form drops), in its "\\?\" form, with "/"
/// as "\" (and, for the second, "." and ".." resolved as the plain form
/// would); shorter ones and relative ones as they are.
std::wstring openable(std::wstring path);

/// The UTF-8 path `path` widened and openable().
std::wstring openable_path(std::string_view path);

/// The errno value that stands for the system error `error` (GetLastError);
/// error_text (platform/ErrorText.h) gives the system's message for it.
int errno_from(DWORD error);

/// The known folder `id` (SHGetKnownFolderPath) as UTF-8; empty when there is none.
std::string known_folder(const GUID& id);

}  // namespace korimba::platform::windows
