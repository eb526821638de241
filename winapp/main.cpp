// korimba.exe: the window program on Windows, on the plain Windows API. Files
// and folders dropped onto its small window, or given on its command line,
// become an M3U playlist (or an HTML list).
//
// Files of winapp/:
//   main.cpp             the program: its own options, single instance, the main window, the loop
//   MainWindow           the main window: drives the core's Session and is its view
//   AddFilesQuestion     the question "ファイルを追加しますか？"
//   OptionsWindow        the options dialog's window over the core's OptionsModel
//   AboutWindow          the about box
//   ModelessDialog       what the three dialogs share: made in memory, laid out in twips
//   SystemDialogs        message boxes and the save dialog, the system's own
//   SingleInstance       one running instance per user and session; later starts hand over
//   MessageLoop          the loop, which gives the dialogs their keys
//   WindowsClipboard     the system clipboard for the output step
//   Layout               twips at the window's DPI, the Gothic face, UTF-16 at the edge

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "core/windowing/ClearPlace.h"
#include "core/windowing/HandOver.h"
#include "core/windowing/StartArguments.h"
#include "core/session/UserTexts.h"
#include "platform/CommandLine.h"
#include "winapp/Layout.h"
#include "winapp/MainWindow.h"
#include "winapp/MessageLoop.h"
#include "winapp/SingleInstance.h"
#include "winapp/SystemDialogs.h"
#include "winapp/WindowsClipboard.h"

namespace {

using korimba::winapp::show_message;

// The arguments after the program's name, as UTF-8 from the wide command line.
std::vector<std::string> start_arguments() {
    std::vector<std::string> args = korimba::platform::program_arguments(0, nullptr);
    if (!args.empty()) args.erase(args.begin());
    return args;
}

// A box of a later start: above every window, the running always-on-top one
// too, and clear of that window so that it hides none of the text.
void show_start_message(const std::string& text, const std::string& title) {
    const HWND running = ::FindWindowW(korimba::winapp::MainWindow::kClassName, nullptr);
    show_message(nullptr, text, title, false, [running](HWND box) {
        ::SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (running == nullptr || !::IsWindowVisible(running)) return;
        RECT own{};
        RECT other{};
        if (!::GetWindowRect(box, &own) || !::GetWindowRect(running, &other)) return;
        HMONITOR monitor = ::MonitorFromWindow(running, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!::GetMonitorInfoW(monitor, &info)) return;
        const RECT& work = info.rcWork;
        const korimba::ScreenRect available{work.left, work.top, work.right - work.left, work.bottom - work.top};
        const korimba::ScreenRect keep{other.left, other.top, other.right - other.left, other.bottom - other.top};
        const korimba::ScreenRect place =
            korimba::clear_place(own.right - own.left, own.bottom - own.top, {keep}, available);
        ::SetWindowPos(box, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using korimba::StartArguments;
    using korimba::winapp::SingleInstance;
    const StartArguments start = korimba::read_start_arguments(start_arguments());
    if (start.action == StartArguments::Action::Help) {
        // No console to print to: the help is a message box.
        show_start_message(korimba::window_help_text(korimba::WindowProgram::Windows), "Korimba");
        return 0;
    }
    if (start.action == StartArguments::Action::Version) {
        show_start_message("korimba " KORIMBA_VERSION, "Korimba");
        return 0;
    }
    if (start.action == StartArguments::Action::BadUsage) {
        // Never handed over: the running window would search it as a path.
        show_start_message("korimba: " + start.error + ". See 'korimba --help'.", "Korimba");
        return korimba::kBadUsageStatus;
    }
    const std::vector<std::string>& args = start.paths;
    const std::string cwd = korimba::platform::current_folder();

    // The save dialog is a COM object of the shell.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    SingleInstance instance;
    // A start without paths brings the running window back; it may take the
    // foreground that the user gave this start.
    ::AllowSetForegroundWindow(ASFW_ANY);
    const SingleInstance::Role role = instance.start(args, cwd);
    int status = 0;
    switch (role) {
        case SingleInstance::Role::Primary:
        case SingleInstance::Role::Standalone: status = -1; break;  // the window opens
        case SingleInstance::Role::Forwarded: status = 0; break;
        case SingleInstance::Role::TooLarge:
            show_start_message(korimba::too_large_hand_over_text(args.size()), korimba::kNotAnsweringTitle);
            status = 1;
            break;
        case SingleInstance::Role::Unreachable:
            show_start_message(korimba::not_handed_over_text(args.size()), korimba::kNotAnsweringTitle);
            status = 1;
            break;
        case SingleInstance::Role::NotTaken:
            show_start_message(korimba::ended_before_taken_text(args.size()), korimba::kNotAnsweringTitle);
            status = 1;
            break;
    }
    if (status < 0) {
        korimba::winapp::WindowsClipboard clipboard;
        korimba::winapp::MainWindow window(korimba::SessionEnvironment::system(clipboard));
        instance.on_received([&window](korimba::HandOver hand_over, korimba::BatchSettled settled) {
            window.take_forwarded(hand_over.args, hand_over.cwd, std::move(settled));
        });
        window.startup(args, cwd);
        if (window.ended()) {
            status = 0;  // the automatic quit after a command-line output
        } else {
            window.show_centred();
            status = korimba::winapp::run_message_loop();
        }
        instance.on_received({});
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return status;
}
