#pragma once
// The windows were laid out in twips (1/1440 inch). At 96 DPI a pixel is 15
// twips; on other screens the pixels scale with the screen's logical DPI.

#include <QRect>

class QGroupBox;
class QWidget;

namespace korimba {

/// Pixels for a length of `twips` at the logical DPI `dpi`.
int twips_to_pixels(int twips, qreal dpi);

/// The rectangle (left, top, width, height in twips) in pixels at `dpi`.
QRect twips_rect(int left, int top, int width, int height, qreal dpi);

/// The rectangle (twips relative to the group box `box`) in pixels at `dpi`,
/// moved into the box's contents rectangle, below its caption and frame line.
/// The layout leaves 240 twips above a box's first row for the caption; the
/// rows move down only by what the style's caption band needs beyond that.
/// `box`'s title and font must be set.
QRect twips_rect_in(const QGroupBox* box, int left, int top, int width, int height, qreal dpi);

/// The logical DPI of the screen that `widget` is on, or of the primary screen.
qreal logical_dpi(const QWidget* widget);

}  // namespace korimba
