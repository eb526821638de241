#pragma once
// Progress of a long walk on a terminal: folders walked and files found,
// first drawn one second into the walk, then redrawn in place every 250 ms on
// stderr.

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>

namespace korimba::cli {

class Progress {
public:
    using Clock = std::chrono::steady_clock;

    /// Draws on `err`, only when `enabled` (stderr is a terminal and not
    /// --quiet). The walk begins now, as `clock` tells it.
    Progress(bool enabled, std::ostream& err, std::function<Clock::time_point()> clock = Clock::now);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    /// Redraws the line when it is due, else does nothing.
    void tick(std::size_t folders, std::size_t files);
    /// How long the caller may wait before the next tick is due.
    Clock::duration until_due() const;
    /// Clears the line (before a message, or the end); a later tick draws it again.
    void finish();

    static constexpr std::chrono::milliseconds kFirstDraw{1000};
    static constexpr std::chrono::milliseconds kRedraw{250};

private:
    bool enabled_;
    std::ostream& err_;
    std::function<Clock::time_point()> clock_;
    bool shown_ = false;
    Clock::time_point due_;
};

}  // namespace korimba::cli
