#include "platform/posix/InterruptCleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace korimba::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// A watch is reserved (Filling) before its file is created and armed once the
// file is there; the handler takes an Armed one to Removing and leaves it
// Removed; the writer takes it back through Releasing. Filling only ever
// happens with the signals blocked on the writer's thread, so a handler that
// sees it runs on another thread and may wait for it.
enum WatchState : int { Free, Filling, Armed, Removing, Removed, Releasing };

// Everything the handler reads is here, preallocated: it may not allocate.
struct Watch {
    std::atomic<int> state{Free};
    int folder_fd = -1;
    char name[256] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler relies on lock-free atomics");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler relies on lock-free atomics");

// More writes at once than any front end makes; beyond that a write goes unwatched.
constexpr int kWatchCount = 64;
Watch watches[kWatchCount];

struct sigaction previous_actions[kSignalCount];
std::atomic<bool> installed[kSignalCount];

int index_of(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) return i;
    return -1;
}

sigset_t cleanup_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    return set;
}

extern "C" void remove_temporaries_and_reraise(int signal) {
    const int saved_errno = errno;
    for (auto& watch : watches) {
        // The file may exist already: the writer arms the watch a few calls later.
        for (int spins = 0; spins < 100000 && watch.state.load() == Filling; ++spins) ::sched_yield();
        int expected = Armed;
        if (watch.state.compare_exchange_strong(expected, Removing)) {
            (void)::unlinkat(watch.folder_fd, watch.name, 0);
            watch.state.store(Removed);
        }
    }
    const int i = index_of(signal);
    if (i >= 0) {
        // The signal stays blocked until this handler returns; then it is
        // delivered again under the disposition from before: the default
        // ends the process by this signal, a program's handler runs.
        (void)::sigaction(signal, &previous_actions[i], nullptr);
        installed[i].store(false);
    }
    (void)::raise(signal);
    errno = saved_errno;
}

bool is_ignored(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

bool is_ours(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == remove_temporaries_and_reraise;
}

}  // namespace

void install_interrupt_cleanup() {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> guard(mutex);
    for (int i = 0; i < kSignalCount; ++i) {
        if (installed[i].load()) continue;
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
        // An ignored signal ends nothing; a handler of ours still in place
        // (its previous action restored an instant later) is not chained to itself.
        if (is_ignored(current)) continue;
        if (is_ours(current)) continue;
        previous_actions[i] = current;
        struct sigaction ours {};
        ours.sa_handler = remove_temporaries_and_reraise;
        ours.sa_mask = cleanup_signals();
        ours.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &ours, nullptr) == 0) installed[i].store(true);
    }
}

InterruptsHeld::InterruptsHeld() {
    const sigset_t set = cleanup_signals();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int reserve_watch(int folder_fd, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length >= sizeof watches[0].name) return -1;
    for (int i = 0; i < kWatchCount; ++i) {
        int expected = Free;
        if (!watches[i].state.compare_exchange_strong(expected, Filling)) continue;
        watches[i].folder_fd = folder_fd;
        std::memcpy(watches[i].name, name, length + 1);
        return i;
    }
    return -1;
}

void arm_watch(int watch) {
    if (watch >= 0 && watch < kWatchCount) watches[watch].state.store(Armed);
}

void unwatch_temporary(int watch) {
    if (watch < 0 || watch >= kWatchCount) return;
    auto& state = watches[watch].state;
    for (;;) {
        int expected = Armed;
        if (state.compare_exchange_strong(expected, Releasing)) break;
        if (expected == Removed || expected == Filling) break;  // Filling: never armed
        ::sched_yield();  // a handler on another thread is removing it
    }
    watches[watch].folder_fd = -1;
    state.store(Free);
}

}  // namespace korimba::platform
