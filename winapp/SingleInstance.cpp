#include "winapp/SingleInstance.h"

#include <sddl.h>

#include <memory>
#include <optional>

#include "winapp/Layout.h"

namespace korimba::winapp {
namespace {

// WM_COPYDATA's mark for a hand-over ("KRM" and the format's version).
constexpr ULONG_PTR kHandOverMark = 0x4B524D01;
// How long a later start waits between looks for the running one's window.
constexpr DWORD kLookAgainMs = 50;
// Kept apart from kWindowClass, so that find_running_window() never takes a waiting start's reply
// window for the running instance.
constexpr const wchar_t* kReplyClass = L"Korimba.HandOverReply";

// Windows gives the same number for the same string to both processes, so sender and receiver
// agree without a fixed message value.
UINT confirm_message() {
    static const UINT message = ::RegisterWindowMessageW(L"Korimba.HandOver.Confirm");
    return message;
}

UINT settled_message() {
    static const UINT message = ::RegisterWindowMessageW(L"Korimba.HandOver.Settled");
    return message;
}

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr) ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The SID of the user the process runs as, in its text form; empty when it cannot be read.
std::wstring user_of_process(HANDLE process) {
    // The token's size is not known beforehand: the first query, with no buffer, fails but fills
    // in `size`, and the second reads into a buffer of that size. The SID that TOKEN_USER points
    // to lies inside the buffer, so the buffer must live until the text is made.
    HANDLE token_handle = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token_handle)) return {};
    const Handle token(token_handle);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    PWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// Read once and kept, a failed (empty) result included; start() checks for that before the name or
// a comparison relies on it.
const std::wstring& our_user() {
    static const std::wstring sid = user_of_process(::GetCurrentProcess());
    return sid;
}

// The process of `window`, when it runs as this user in this session; else null.
Handle process_of_our_user(HWND window, DWORD access) {
    // Stays 0 when the window no longer exists, which the next check refuses together with windows
    // of this very process.
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(window, &process_id);
    if (process_id == 0 || process_id == ::GetCurrentProcessId()) return nullptr;
    DWORD session = 0, our_session = 0;
    if (!::ProcessIdToSessionId(process_id, &session) ||
        !::ProcessIdToSessionId(::GetCurrentProcessId(), &our_session) || session != our_session)
        return nullptr;
    // The query right is what reading the token needs; `access` adds what the caller wants,
    // SYNCHRONIZE for waiting on the process or 0 for the check alone.
    Handle process(::OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return nullptr;
    const std::wstring& ours = our_user();
    // An empty SID must not count as a match, or two failed reads would look like the same user.
    if (ours.empty() || user_of_process(process.get()) != ours) return nullptr;
    return process;
}

// The running instance's window, of a process of this user; null when there is none yet.
HWND find_running_window() {
    HWND candidate = nullptr;
    // Passing the last candidate back in continues the search behind it, so a window of another
    // user with the same class is stepped over.
    while ((candidate = ::FindWindowExW(HWND_MESSAGE, candidate, SingleInstance::kWindowClass, nullptr)) != nullptr)
        if (process_of_our_user(candidate, 0)) return candidate;
    return nullptr;
}

HWND make_message_window(const wchar_t* window_class, WNDPROC procedure, void* owner) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = ::GetModuleHandleW(nullptr);
    description.lpszClassName = window_class;
    ::RegisterClassExW(&description);  // fails harmlessly when it is registered already
    HWND window = ::CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    // Set after creation, so messages sent while the window is being made find no owner, and both
    // procedures cope with that null. The owner must outlive the window.
    if (window != nullptr) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

// The later start's side: what the running instance said last.
struct Reply {
    // 0 means that no hand-over has been accepted yet; reply_procedure() then ignores a settled
    // message.
    LPARAM token = 0;
    std::optional<bool> taken;
};

LRESULT CALLBACK reply_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == settled_message()) {
        auto* reply = reinterpret_cast<Reply*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (reply != nullptr && reply->token != 0 && lparam == reply->token) reply->taken = wparam != 0;
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

SingleInstance::SingleInstance(DWORD forward_timeout_ms) : forward_timeout_ms_(forward_timeout_ms) {}

SingleInstance::~SingleInstance() {
    // The window goes before the mutex: once a new start can create the mutex afresh, it no longer
    // competes with this instance's window.
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
}

std::wstring SingleInstance::mutex_name() {
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    // "Local\" is the session's own namespace already; the session in the
    // name keeps it per session wherever the name is looked up.
    return L"Local\\Korimba-" + our_user() + L"-" + std::to_wstring(session);
}

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& args, const std::string& cwd) {
    if (our_user().empty()) {
        error_ = "the user's SID cannot be read";
        return Role::Standalone;
    }
    // Nobody owns or waits on the mutex; its existence is the signal, so the handle stays open as
    // long as this object lives.
    mutex_ = ::CreateMutexW(nullptr, FALSE, mutex_name().c_str());
    const DWORD created = ::GetLastError();
    if (mutex_ == nullptr) {
        error_ = "cannot create the mutex '" + utf8(mutex_name()) + "' (error " + std::to_string(created) + ")";
        return Role::Standalone;
    }
    if (created == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex_);
        // A later start must not keep the name alive after the running instance ends; null keeps
        // the destructor from closing the handle twice.
        mutex_ = nullptr;
        return forward(args, cwd);
    }
    window_ = make_message_window(kWindowClass, &SingleInstance::procedure, this);
    if (window_ == nullptr) {
        error_ = "cannot create the hand-over window";
        return Role::Standalone;
    }
    return Role::Primary;
}

SingleInstance::Role SingleInstance::forward(const std::vector<std::string>& args, const std::string& cwd) {
    const HandOver hand_over{cwd, args};
    if (const std::size_t size = hand_over_cost(hand_over); size > kMostHandOverBytes) {
        error_ = "the paths count for " + std::to_string(size) + " bytes, more than the " +
                 std::to_string(kMostHandOverBytes) + " a hand-over takes";
        return Role::TooLarge;
    }
    const std::string message = hand_over_message(hand_over);
    Reply reply;
    HWND reply_window = make_message_window(kReplyClass, reply_procedure, &reply);
    if (reply_window == nullptr) {
        error_ = "cannot create the window for the running Korimba's reply";
        return Role::Unreachable;
    }
    struct WindowCloser {
        HWND window;
        ~WindowCloser() { ::DestroyWindow(window); }
    } closer{reply_window};

    // The running instance creates its window a moment after the mutex.
    const ULONGLONG deadline = ::GetTickCount64() + forward_timeout_ms_;
    HWND running = nullptr;
    Handle process;
    while (true) {
        running = find_running_window();
        if (running != nullptr) process = process_of_our_user(running, SYNCHRONIZE);
        if (process) {
            COPYDATASTRUCT data{};
            data.dwData = kHandOverMark;
            data.cbData = static_cast<DWORD>(message.size());
            data.lpData = const_cast<char*>(message.data());
            const ULONGLONG now = ::GetTickCount64();
            const UINT wait = static_cast<UINT>(now < deadline ? deadline - now : 1);
            DWORD_PTR token = 0;
            if (::SendMessageTimeoutW(running, WM_COPYDATA, reinterpret_cast<WPARAM>(reply_window),
                                      reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, wait, &token) != 0 &&
                token != 0) {
                reply.token = static_cast<LPARAM>(token);
                break;
            }
        }
        if (::GetTickCount64() >= deadline) {
            error_ = "the running Korimba did not answer";
            return Role::Unreachable;
        }
        ::Sleep(kLookAgainMs);
    }
    // A posted message is in the running one's queue at once.
    if (!::PostMessageW(running, confirm_message(), static_cast<WPARAM>(reply.token),
                        reinterpret_cast<LPARAM>(reply_window))) {
        error_ = "the running Korimba did not answer";
        return Role::Unreachable;
    }
    // The paths wait behind the running instance's work (a long search, a
    // question): no deadline, but its end ends the wait.
    HANDLE ended = process.get();
    while (!reply.taken) {
        const DWORD woke = ::MsgWaitForMultipleObjects(1, &ended, FALSE, INFINITE, QS_ALLINPUT);
        MSG waiting{};
        while (::PeekMessageW(&waiting, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&waiting);
        if (woke == WAIT_OBJECT_0 && !reply.taken) break;
        if (woke == WAIT_FAILED) break;
    }
    if (reply.taken == true) return Role::Forwarded;
    error_ = "the running Korimba ended before it took the paths in";
    return Role::NotTaken;
}

LRESULT CALLBACK SingleInstance::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<SingleInstance*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages during creation arrive before the owner is set and need the default handling, or
    // the window would not be made.
    if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT SingleInstance::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
        // Only a later start of this user is heard: its reply window says whose it is.
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (data == nullptr || data->dwData != kHandOverMark || data->cbData > kMostHandOverBytes) return 0;
        const auto reply_window = reinterpret_cast<HWND>(wparam);
        if (!process_of_our_user(reply_window, 0)) return 0;
        HandOverReader reader;
        std::size_t used = 0;
        const std::string_view bytes(static_cast<const char*>(data->lpData), data->cbData);
        // The message must be complete and fill the data exactly: one that completes after 38 of
        // 40 bytes is refused.
        if (reader.feed(bytes, used) != HandOverReader::State::Complete || used != bytes.size()) return 0;
        // Counted up before use, so the first token is 1 and 0 stays free to mean refusal.
        const LPARAM token = ++last_token_;
        unconfirmed_.emplace(token, Unconfirmed{reader.take(), reply_window});
        return token;
    }
    if (message == confirm_message()) {
        const auto found = unconfirmed_.find(static_cast<LPARAM>(wparam));
        if (found == unconfirmed_.end()) return 0;
        // Moved out and erased before received_ runs, so a repeated confirmation finds nothing and
        // the paths are not taken in twice. The answer goes to the window checked on arrival, not
        // to the one in lparam.
        HandOver hand_over = std::move(found->second.hand_over);
        const HWND reply_window = found->second.reply_window;
        unconfirmed_.erase(found);
        const LPARAM token = static_cast<LPARAM>(wparam);
        // The later start hears once; a start that has gone is not there to hear.
        BatchSettled settled = [reply_window, token](bool taken) {
            ::PostMessageW(reply_window, settled_message(), taken ? 1 : 0, token);
        };
        if (received_)
            received_(std::move(hand_over), std::move(settled));
        else
            settled(false);
        return 0;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace korimba::winapp
