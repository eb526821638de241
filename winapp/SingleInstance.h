#pragma once
// One running Korimba per user and session, the Windows way. The first start
// creates a named mutex (its name made from the user's SID and the session)
// and a message-only window of the class kWindowClass; a later start finds
// the mutex taken, looks for that window among those of processes running as
// the same user, hands its working folder and arguments over in WM_COPYDATA
// (the message of core/windowing/HandOver.h, in UTF-8), and waits until the
// running one says whether it took the paths in, or ends.
//
//   later start                               running instance
//   WM_COPYDATA (reply window, message)  -->  checked, kept; answers a token
//   confirm (token, reply window)        -->  taken in as a command line
//                                        <--  settled (taken?, token)
//
// Only a confirmed message is taken in: a later start that gave up waiting
// has told its user that the paths were not added, so they must not turn up
// when a busy instance reads its message at last.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/windowing/HandOver.h"
#include "core/session/Session.h"

namespace korimba::winapp {

class SingleInstance {
public:
    enum class Role {
        Primary,      ///< this is the running instance; later starts reach it
        Standalone,   ///< the mutex or the window could not be made; runs on its own
        Forwarded,    ///< the arguments went to the running instance, which took them in; end now
        Unreachable,  ///< another instance holds the mutex but did not answer in time
        NotTaken,     ///< the running instance had the arguments but ended before it took them in
        TooLarge,     ///< another instance runs, but the arguments are more than a hand-over takes
    };
    /// The class of the running instance's message-only window.
    static constexpr const wchar_t* kWindowClass = L"Korimba.HandOver";
    /// What the running instance does with a confirmed hand-over.
    using Received = std::function<void(HandOver hand_over, BatchSettled settled)>;

    /// A later start waits at most `forward_timeout_ms` for the running one to answer.
    explicit SingleInstance(DWORD forward_timeout_ms = 5000);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Becomes the running instance, or hands `args` (relative to `cwd`) over.
    Role start(const std::vector<std::string>& args, const std::string& cwd);
    /// Where the running instance's hand-overs go, from its message loop.
    void on_received(Received received) { received_ = std::move(received); }
    /// What went wrong, for Standalone, Unreachable, NotTaken and TooLarge (English, one line).
    const std::string& error() const { return error_; }

    /// The mutex's name: per user (the SID) and per session.
    static std::wstring mutex_name();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    Role forward(const std::vector<std::string>& args, const std::string& cwd);

    DWORD forward_timeout_ms_;
    HANDLE mutex_ = nullptr;
    HWND window_ = nullptr;
    Received received_;
    std::string error_;
    struct Unconfirmed {
        HandOver hand_over;
        HWND reply_window;
    };
    std::map<LPARAM, Unconfirmed> unconfirmed_;
    LPARAM last_token_ = 0;
};

}  // namespace korimba::winapp
