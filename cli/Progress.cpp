/*
 * Keeps one status line on a stream, paced by an injected clock. tick() draws and sets the next
 * due time, until_due() tells the caller how long to sleep, and finish() wipes the line.
 */
#include "cli/Progress.h"

#include <ostream>
#include <string>

namespace korimba::cli {

// due_ is computed from clock_, so clock_ has to stay declared before it in the class.
Progress::Progress(bool enabled, std::ostream& err, std::function<Clock::time_point()> clock)
    : enabled_(enabled), err_(err), clock_(std::move(clock)), due_(clock_() + kFirstDraw) {}

void Progress::tick(std::size_t folders, std::size_t files) {
    if (!enabled_) return;
    const Clock::time_point now = clock_();
    if (now < due_) return;
    // From now, not from the missed time: a late tick does not bring a burst.
    due_ = now + kRedraw;
    // The escape erases the old line first, so a shorter text leaves no remains.
    err_ << "\r\033[Ksearching: " << folders << " folders walked, " << files << " files found" << std::flush;
    shown_ = true;
}

Progress::Clock::duration Progress::until_due() const {
    if (!enabled_) return kRedraw;
    const Clock::duration left = due_ - clock_();
    // An overdue draw gives zero, not a negative wait.
    return left > Clock::duration::zero() ? left : Clock::duration::zero();
}

void Progress::finish() {
    // Without a drawn line nothing is written, so the destructor's call after an earlier finish()
    // adds no output.
    if (!shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
}

}  // namespace korimba::cli
