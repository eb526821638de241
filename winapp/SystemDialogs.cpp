#include "winapp/SystemDialogs.h"

#include <shobjidl.h>

#include <vector>

#include "winapp/Layout.h"

namespace korimba::winapp {
namespace {

// Releases a COM pointer when it goes.
template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    Interface** out() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    Interface* get() const { return pointer_; }

private:
    Interface* pointer_ = nullptr;
};

// The folder part and the name part of a Windows path.
std::pair<std::wstring, std::wstring> split_path(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {std::wstring(), path};
    return {path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash), path.substr(slash + 1)};
}

void set_folder(IFileSaveDialog* dialog, const std::wstring& folder) {
    if (folder.empty()) return;
    ComPointer<IShellItem> item;
    if (SUCCEEDED(::SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(item.out()))))
        dialog->SetFolder(item.get());
}

// The box being opened on this thread and where it goes: MessageBoxW centres
// it over its owner, which here is a window it must not hide.
thread_local const std::function<void(HWND)>* placing = nullptr;
thread_local HHOOK placing_hook = nullptr;

LRESULT CALLBACK place_box(int code, WPARAM wparam, LPARAM lparam) {
    const HHOOK hook = placing_hook;
    if (code == HCBT_ACTIVATE && placing != nullptr) {
        const std::function<void(HWND)>* place = placing;
        placing = nullptr;  // the box alone, not what it opens
        (*place)(reinterpret_cast<HWND>(wparam));
    }
    return ::CallNextHookEx(hook, code, wparam, lparam);
}

}  // namespace

void show_message(HWND owner, const std::string& text, const std::string& title, bool critical,
                  const std::function<void(HWND box)>& place) {
    // The main window is topmost: a box of its own is owned by it, so that it
    // opens above it, and takes the keyboard even after a drop from another program.
    const UINT style = MB_OK | MB_SETFOREGROUND | (critical ? MB_ICONERROR | MB_SYSTEMMODAL | MB_TOPMOST : MB_TASKMODAL);
    // A box can open while another is open (from the events it keeps running).
    const std::function<void(HWND)>* const outer_placing = placing;
    const HHOOK outer_hook = placing_hook;
    HHOOK hook = nullptr;
    if (place) {
        placing = &place;
        placing_hook = hook = ::SetWindowsHookExW(WH_CBT, place_box, nullptr, ::GetCurrentThreadId());
    }
    ::MessageBoxW(owner, wide(text).c_str(), wide(title).c_str(), style);
    if (hook != nullptr) ::UnhookWindowsHookEx(hook);
    placing = outer_placing;
    placing_hook = outer_hook;
}

std::optional<std::string> choose_save_file(HWND owner, const SaveFileRequest& request) {
    // The dialog needs COM on this thread; the program's thread has it from
    // wWinMain, a test's may not.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::string> chosen;
    {
        ComPointer<IFileSaveDialog> dialog;
        if (FAILED(::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out())))) {
            if (SUCCEEDED(com)) ::CoUninitialize();
            return std::nullopt;
        }
        dialog->SetTitle(wide(request.title).c_str());
        std::vector<std::wstring> texts;
        for (const auto& [description, pattern] : request.filters) {
            texts.push_back(wide(description));
            texts.push_back(wide(pattern));
        }
        std::vector<COMDLG_FILTERSPEC> filters;
        for (std::size_t i = 0; i + 1 < texts.size(); i += 2) filters.push_back({texts[i].c_str(), texts[i + 1].c_str()});
        if (!filters.empty()) {
            dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
            dialog->SetFileTypeIndex(1);  // the first filter, counted from one
        }
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
        if (request.overwrite_prompt) options |= FOS_OVERWRITEPROMPT; else options &= ~FOS_OVERWRITEPROMPT;
        if (request.path_must_exist) options |= FOS_PATHMUSTEXIST;
        // The dialog has no read-only tick box; a read-only file is not chosen.
        if (request.hide_read_only) options |= FOS_NOREADONLYRETURN;
        dialog->SetOptions(options);
        if (!request.initial_name.empty()) {
            // An earlier choice: open in its folder with its name.
            const auto [folder, name] = split_path(wide(request.initial_name));
            set_folder(dialog.get(), folder);
            dialog->SetFileName(name.c_str());
        } else {
            std::wstring folder = wide(request.initial_folder);
            if (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
            set_folder(dialog.get(), folder);
        }
        if (SUCCEEDED(dialog->Show(owner))) {
            ComPointer<IShellItem> result;
            PWSTR path = nullptr;
            if (SUCCEEDED(dialog->GetResult(result.out())) &&
                SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) {
                if (*path != L'\0') chosen = utf8(path);
                ::CoTaskMemFree(path);
            }
        }
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return chosen;
}

}  // namespace korimba::winapp
