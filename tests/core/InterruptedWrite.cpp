// A program whose atomic write is interrupted by a signal, run by the tests
// in a process of its own, so that no handler of an earlier test is in place.
//
//   interrupted_write MODE TARGET [SIGNAL]
//
// stall           writes part of TARGET, prints "m" and waits to be signalled
// stall-two       the same for TARGET and TARGET + "2", one on another thread
// limit           writes TARGET under a file size limit below its size (SIGXFSZ)
// chained-exit    installs a handler for SIGNAL that exits 42, then stalls
// chained-return  installs a handler for SIGNAL that returns, then stalls until
//                 it ran; exits 43 when the write then failed
//
// Exit status 1: the write ended without the signal doing anything.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/AtomicFile.h"

namespace {

using korimba::platform::write_file_atomically;
using korimba::platform::WriteCall;

const std::string kContents(1 << 20, 'n');
std::atomic<int> stalled{0};
volatile std::sig_atomic_t handler_ran = 0;

extern "C" void exit_42(int) { ::_exit(42); }
extern "C" void note_signal(int) { handler_ran = 1; }

// Writes a part, then tells the test once `writers` writes are this far.
WriteCall stalling_write(int writers, bool until_handled) {
    return [writers, until_handled](int fd, const char* data, std::size_t size) -> long {
        const long written = ::write(fd, data, size < 4096 ? size : 4096);
        if (stalled.fetch_add(1) + 1 == writers) (void)!::write(STDOUT_FILENO, "m", 1);
        if (until_handled) {
            while (handler_ran == 0) ::pause();
            return written;
        }
        for (;;) ::pause();
    };
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const std::string target = argv[2];
    const int signal = argc > 3 ? std::atoi(argv[3]) : 0;

    if (mode == "stall") {
        write_file_atomically(target, kContents, stalling_write(1, false));
    } else if (mode == "stall-two") {
        std::thread other([&] { write_file_atomically(target + "2", kContents, stalling_write(2, false)); });
        write_file_atomically(target, kContents, stalling_write(2, false));
        other.join();
    } else if (mode == "limit") {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        write_file_atomically(target, kContents);
    } else if (mode == "chained-exit") {
        install(signal, exit_42);
        write_file_atomically(target, kContents, stalling_write(1, false));
    } else if (mode == "chained-return") {
        install(signal, note_signal);
        const auto result = write_file_atomically(target, kContents, stalling_write(1, true));
        if (handler_ran != 0 && !result.ok()) return 43;
    }
    return 1;
}
