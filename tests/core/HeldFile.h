#pragma once
// Windows: a file held open, as a player or an editor that keeps it open
// does (without sharing unless told); nobody else can then replace it until
// it is let go.

#include <windows.h>

#include <stdexcept>
#include <string>

#include "TempTree.h"

namespace korimba::testing {

class HeldFile {
public:
    explicit HeldFile(const std::string& path, DWORD sharing = 0)
        : handle_(::CreateFileW(temp_tree_detail::long_form(path).c_str(), GENERIC_READ, sharing, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    /// Lets the file go.
    void release() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

}  // namespace korimba::testing
