#pragma once
// Where the windows open. The main window and the question open centred;
// every other window opens beside them, so that it hides neither.

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

namespace korimba {

/// Moves the top-level `window` to the centre of the screen that `over` is on
/// (the primary screen when `over` is null or not placed yet).
void centre_on_screen(QWidget* window, const QWidget* over);

/// The frame rectangle (frame `frame`) of a window of `size` that
/// centre_on_screen places on the screen of `over`.
QRect centred_frame(QSize size, const QMargins& frame, const QWidget* over);

/// The window frame's place for a frame of `size` on the screen area
/// `available`, beside the rectangles of `keep_clear`, the most important
/// first: below, right of, above or left of one of them (tried in that order,
/// the first rectangle first, then all of them together), centred on it the
/// other way and moved inside `available`. The first place that meets none of
/// them wins; failing that, the first that meets none of the most important
/// ones, as many as can be kept clear; failing even the first, the one that
/// covers the least of them.
QRect clear_place(QSize size, const QList<QRect>& keep_clear, const QRect& available);

/// The window manager's frame around the top-level `window`; the frame of
/// `like`, a window that is shown, while `window` has none yet; a title bar of
/// the style's height when neither is known.
QMargins frame_margins(const QWidget* window, const QWidget* like = nullptr);

/// `window`'s frame rectangle where it stands; `frame` is its frame while the
/// window manager has not told it yet.
QRect frame_rect(const QWidget* window, const QMargins& frame);

/// Moves the top-level `window` (whose frame is `frame`) to its clear_place
/// beside the frame rectangles `keep_clear` on the screen of `over`.
void place_clear_of(QWidget* window, const QMargins& frame, const QList<QRect>& keep_clear, const QWidget* over);

}  // namespace korimba
