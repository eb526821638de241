/*
 * Reads, writes and empties the system clipboard as UTF-16 text, converting from and to UTF-8 at
 * the edge. Each operation holds the clipboard through a scoped OpenClipboard, which closes it on
 * every return path, and reports failure when it could not be opened.
 */
#include "winapp/WindowsClipboard.h"

#include <windows.h>

#include <cstring>

#include "winapp/Layout.h"

namespace korimba::winapp {
namespace {

// Holds the clipboard open; another program may hold it a moment, so a few tries.
class OpenClipboard {
public:
    OpenClipboard() {
        // Ten tries with 10 ms after each failure, so a caller is held up for roughly 100 ms at
        // least before giving up.
        for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
            open_ = ::OpenClipboard(nullptr) != FALSE;
            if (!open_) ::Sleep(10);
        }
    }
    ~OpenClipboard() {
        if (open_) ::CloseClipboard();
    }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    explicit operator bool() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace

bool WindowsClipboard::clear() {
    OpenClipboard clipboard;
    return clipboard && ::EmptyClipboard() != FALSE;
}

bool WindowsClipboard::set_text(const std::string& text) {
    const std::wstring utf16 = wide(text);
    // Counts the terminating null, which CF_UNICODETEXT requires: "abc" takes 8 bytes.
    const std::size_t bytes = (utf16.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    void* place = ::GlobalLock(memory);
    if (place == nullptr) {
        ::GlobalFree(memory);
        return false;
    }
    std::memcpy(place, utf16.c_str(), bytes);
    ::GlobalUnlock(memory);
    // Opened once the memory is filled, to hold the clipboard briefly. After SetClipboardData
    // succeeds the system owns the memory, so it must not be freed here.
    OpenClipboard clipboard;
    if (!clipboard || !::EmptyClipboard() || ::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        ::GlobalFree(memory);  // still ours: the clipboard did not take it
        return false;
    }
    return true;
}

std::optional<std::string> WindowsClipboard::text() {
    OpenClipboard clipboard;
    if (!clipboard) return std::nullopt;
    // The handle belongs to the clipboard: it is not freed, and the text is copied before the
    // clipboard closes.
    HANDLE memory = ::GetClipboardData(CF_UNICODETEXT);
    if (memory == nullptr) return std::nullopt;
    const auto* place = static_cast<const wchar_t*>(::GlobalLock(memory));
    if (place == nullptr) return std::nullopt;
    std::string out = utf8(place);
    ::GlobalUnlock(memory);
    return out;
}

}  // namespace korimba::winapp
