#include "platform/CommandLine.h"

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/windows/WideText.h"

namespace korimba::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(windows::narrow(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

std::string current_folder() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring folder(size, L'\0');
    const DWORD n = ::GetCurrentDirectoryW(size, folder.data());
    if (n == 0 || n >= size) return {};
    folder.resize(n);
    return windows::narrow(folder);
}

std::string current_folder_of_drive(char drive) {
    // "D:" alone is D's current folder, as GetFullPathNameW resolves it.
    const wchar_t name[] = {static_cast<wchar_t>(static_cast<unsigned char>(drive)), L':', L'\0'};
    const DWORD size = ::GetFullPathNameW(name, 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring folder(size, L'\0');
    const DWORD n = ::GetFullPathNameW(name, size, folder.data(), nullptr);
    if (n == 0 || n >= size) return {};
    folder.resize(n);
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();  // the root keeps its own
    return windows::narrow(folder);
}

bool standard_error_is_terminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void prepare_standard_streams() {
    // The playlist's CR LF and a NUL-separated PATH list go through as they are.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // The messages are UTF-8; a console of another code page would garble them.
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace korimba::platform
