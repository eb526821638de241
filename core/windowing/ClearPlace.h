#pragma once
// Where a window that is not centred opens (the options dialog, the about
// box, a message): beside the windows it must not hide. Both windows place
// theirs with it, in the pixels of their screens.

#include <vector>

namespace korimba {

/// A rectangle of the screen: the corner and the size, in pixels.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/// The place of a window frame `width` x `height` on the screen area
/// `available`, beside the rectangles of `keep_clear`, the most important
/// first: below, right of, above or left of one of them (tried in that order,
/// the first rectangle first, then all of them together), centred on it the
/// other way and moved inside `available`. The first place that meets none of
/// them wins; failing that, the first that meets none of the most important
/// ones, as many as can be kept clear; failing even the first, the one that
/// covers the least of them. With nothing to keep clear: centred.
ScreenRect clear_place(int width, int height, const std::vector<ScreenRect>& keep_clear, const ScreenRect& available);

}  // namespace korimba
