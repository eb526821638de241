#include "platform/CommandLine.h"

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <streambuf>

#include "platform/Encoding.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

// The bytes at the end of `text` that begin a UTF-8 sequence not yet whole.
std::size_t incomplete_tail(const std::string& text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// A standard stream's bytes, written with WriteFile as they come.
class HandleBuffer : public std::streambuf {
public:
    explicit HandleBuffer(DWORD which) : handle_(::GetStdHandle(which)) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
        pending_ += traits_type::to_char_type(c);
        if (pending_.size() >= kFlushAt && !write_out()) return traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= kFlushAt && !write_out()) return 0;
        return n;
    }
    int sync() override { return write_out() ? 0 : -1; }

    /// Writes `pending_` out; the text kind keeps an unfinished character back.
    virtual bool write_out() {
        const bool ok = write_bytes(pending_);
        pending_.clear();
        return ok;
    }
    bool write_bytes(std::string_view bytes) const {
        while (!bytes.empty()) {
            DWORD written = 0;
            const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
            if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

    static constexpr std::size_t kFlushAt = 1 << 16;
    HANDLE handle_;
    std::string pending_;
};

// UTF-8 text for a standard stream: a console takes it as UTF-16, whatever
// its code page, which stays as the user had it; a pipe or a file gets it in
// the ANSI code page, which `for /f` and the programs reading a redirected
// file expect from a Windows console program. Lines end in CR LF, as Windows
// programs end theirs. Standard output carries names for scripts to use: a
// text there that the code page cannot hold is not written with "?" for what
// it lacks, a name that matches no file, but fails as a write that did not
// reach its reader. Standard error is for people: the nearest text goes.
class SystemTextBuffer final : public HandleBuffer {
public:
    enum class OnUnheld { Fail, Replace };
    SystemTextBuffer(DWORD which, OnUnheld on_unheld) : HandleBuffer(which), on_unheld_(on_unheld) {
        DWORD mode = 0;
        console_ = ::GetConsoleMode(handle_, &mode) != 0;
    }

private:
    bool write_out() override {
        const std::size_t keep = incomplete_tail(pending_);
        std::string text;
        text.reserve(pending_.size() - keep + 16);
        for (std::size_t i = 0; i < pending_.size() - keep; ++i) {
            const char c = pending_[i];
            if (c == '\n' && last_ != '\r') text += '\r';
            text += c;
            last_ = c;
        }
        pending_.erase(0, pending_.size() - keep);
        if (text.empty()) return true;
        if (!console_) {
            const Encoding& system = Encoding::system();
            if (on_unheld_ == OnUnheld::Fail && !system.holds(text)) return false;
            return write_bytes(system.to_system(std::move(text)));
        }
        const std::wstring wide = windows::widen(text);
        std::wstring_view wide_text = wide;
        while (!wide_text.empty()) {
            DWORD written = 0;
            const DWORD chunk = wide_text.size() > 8192 ? 8192 : static_cast<DWORD>(wide_text.size());
            if (!::WriteConsoleW(handle_, wide_text.data(), chunk, &written, nullptr) || written == 0) return false;
            wide_text.remove_prefix(written);
        }
        return true;
    }

    OnUnheld on_unheld_;
    bool console_ = false;
    char last_ = '\0';
};

}  // namespace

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
    // A NUL-separated PATH list goes through as it is.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // Never destroyed: std::cout is flushed at exit, after the program's statics are gone.
    static auto* const out = new SystemTextBuffer(STD_OUTPUT_HANDLE, SystemTextBuffer::OnUnheld::Fail);
    static auto* const err = new SystemTextBuffer(STD_ERROR_HANDLE, SystemTextBuffer::OnUnheld::Replace);
    std::cout.flush();
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
}

std::ostream& standard_output_bytes() {
    static auto* const bytes = new HandleBuffer(STD_OUTPUT_HANDLE);
    static auto* const stream = new std::ostream(bytes);
    return *stream;
}

}  // namespace korimba::platform
