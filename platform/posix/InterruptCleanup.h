#pragma once
// Temporary files that must not outlive a process ended by a signal. A
// signal that ends the program (SIGINT, SIGTERM, SIGHUP, or SIGXFSZ from a
// file size limit) would leave a full-size hidden file beside the target;
// the handler removes every temporary file being written, on any thread,
// then lets the signal take its course.

#include <csignal>

namespace korimba::platform {

/// Installs the removing handler for each of the signals, once; a handler
/// installed before is kept and runs after it. Ignored signals stay ignored.
void install_interrupt_cleanup();

/// While alive, blocks the signals on this thread, so that a temporary file is
/// never created without being watched.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

/// Reserves a watch for the file `name` in the folder `folder_fd`, to be
/// created next; only while InterruptsHeld. Returns the watch, or -1 when
/// every place is taken (the file is then not removed on a signal; the write
/// goes on).
int reserve_watch(int folder_fd, const char* name);

/// Has the handler remove the file of the watch, which now exists.
void arm_watch(int watch);

/// Stops the watch (armed or only reserved); afterwards the handler no longer
/// touches the file or the folder's descriptor. Waits for a handler that is
/// removing it right now.
void unwatch_temporary(int watch);

}  // namespace korimba::platform
