#include "cli/Progress.h"

#include <cstdio>

namespace korimba::cli {

void Progress::tick(std::size_t folders, std::size_t files) {
    // Reading the clock on every entry would cost more than the entry itself.
    if (!enabled_ || (++calls_ & 255u) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(250);
    std::fprintf(stderr, "\r\033[Ksearching: %zu folders walked, %zu files found", folders, files);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::finish() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace korimba::cli
