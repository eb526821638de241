/*
 * Finds a spot for a window by trying places beside each rectangle to be kept clear and measuring
 * how much each place covers. clear_place() drops empty rectangles, builds the candidates, moves
 * them into the available area and picks one in order of preference; the helpers are plain
 * geometry without shared state. Right and bottom edges are exclusive throughout, so rectangles
 * that only touch do not overlap.
 */
#include "core/windowing/ClearPlace.h"

#include <algorithm>

namespace korimba {
namespace {

constexpr int kGap = 8;  // between a window and the one it keeps clear of

int right_of(const ScreenRect& r) { return r.left + r.width; }  // one past the last column
int bottom_of(const ScreenRect& r) { return r.top + r.height; }

// A rectangle's centre pixel: the middle of its first and last, rounded
// towards zero (left of the primary screen too, as Qt rounds it).
int middle(int first, int size) { return static_cast<int>((2LL * first + size - 1) / 2); }
int centre_x(const ScreenRect& r) { return middle(r.left, r.width); }
int centre_y(const ScreenRect& r) { return middle(r.top, r.height); }

ScreenRect sized(int width, int height) { return ScreenRect{0, 0, width, height}; }

// Pairs with middle(): on an area 1920 wide from 0 the centre is 959, and a window 400 wide gets
// left = 959 - 199 = 760, which leaves 760 on both sides.
ScreenRect centred_on(ScreenRect place, int x, int y) {
    place.left = x - (place.width - 1) / 2;
    place.top = y - (place.height - 1) / 2;
    return place;
}

/// `place` moved the least way into `available` (to its top left when larger).
ScreenRect inside(ScreenRect place, const ScreenRect& available) {
    if (right_of(place) > right_of(available)) place.left = right_of(available) - place.width;
    if (bottom_of(place) > bottom_of(available)) place.top = bottom_of(available) - place.height;
    // The left and top edges are corrected last, so they win when the window is larger than the
    // area.
    if (place.left < available.left) place.left = available.left;
    if (place.top < available.top) place.top = available.top;
    return place;
}

// Sums the overlap with the first `count` rectangles only; where those overlap each other, the
// shared pixels count more than once.
long long covered(const ScreenRect& place, const std::vector<ScreenRect>& keep_clear, std::size_t count) {
    long long area = 0;
    for (std::size_t i = 0; i < count && i < keep_clear.size(); ++i) {
        const ScreenRect& r = keep_clear[i];
        const int width = std::min(right_of(place), right_of(r)) - std::max(place.left, r.left);
        const int height = std::min(bottom_of(place), bottom_of(r)) - std::max(place.top, r.top);
        if (width > 0 && height > 0) area += static_cast<long long>(width) * height;
    }
    return area;
}

ScreenRect united(const ScreenRect& a, const ScreenRect& b) {
    // The running union starts as an empty rectangle at 0,0, which must not pull that corner into
    // the result.
    if (a.empty()) return b;
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    return ScreenRect{left, top, std::max(right_of(a), right_of(b)) - left, std::max(bottom_of(a), bottom_of(b)) - top};
}

}  // namespace

ScreenRect clear_place(int width, int height, const std::vector<ScreenRect>& keep_clear, const ScreenRect& available) {
    std::vector<ScreenRect> rects;
    ScreenRect all;
    for (const ScreenRect& r : keep_clear) {
        if (r.empty()) continue;
        rects.push_back(r);
        all = united(all, r);
    }
    const ScreenRect centred = centred_on(sized(width, height), centre_x(available), centre_y(available));
    if (rects.empty()) return inside(centred, available);
    std::vector<ScreenRect> anchors = rects;
    if (rects.size() > 1) anchors.push_back(all);
    std::vector<ScreenRect> places;
    for (const ScreenRect& r : anchors) {
        ScreenRect below = centred_on(sized(width, height), centre_x(r), centre_y(r));
        ScreenRect right = below, above = below, left = below;
        below.top = bottom_of(r) + kGap;
        right.left = right_of(r) + kGap;
        above.top = r.top - kGap - height;
        left.left = r.left - kGap - width;
        // Moving a candidate inside can push it back over its own anchor, so each place is still
        // tested against the rectangles below.
        for (const ScreenRect& candidate : {below, right, above, left}) places.push_back(inside(candidate, available));
    }
    // Drops the least important rectangle from the end each round: with three, a place must first
    // clear all three, then the first two, then the first alone.
    for (std::size_t kept = rects.size(); kept > 0; --kept)
        for (const ScreenRect& place : places)
            if (covered(place, rects, kept) == 0) return place;
    ScreenRect best = places.front();
    for (const ScreenRect& place : places)
        if (covered(place, rects, rects.size()) < covered(best, rects, rects.size())) best = place;
    return best;
}

}  // namespace korimba
