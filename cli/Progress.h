#pragma once
// Progress of a long walk on a terminal: folders walked and files found,
// redrawn in place a few times a second on stderr.

#include <chrono>
#include <cstddef>

namespace korimba::cli {

class Progress {
public:
    /// Shows nothing unless `enabled` (stderr is a terminal and not --quiet).
    explicit Progress(bool enabled) : enabled_(enabled) {}
    ~Progress() { finish(); }

    /// Called for every listed entry: cheap unless it is time to redraw.
    void tick(std::size_t folders, std::size_t files);
    /// Clears the progress line.
    void finish();

private:
    bool enabled_;
    bool shown_ = false;
    unsigned calls_ = 0;
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace korimba::cli
