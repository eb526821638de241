/*
 * Turns twip lengths into pixels by rounding twips * dpi / 1440, and builds rectangles, group box
 * placement and the DPI lookup around that one conversion.
 */
#include "app/Twips.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace korimba {

int twips_to_pixels(int twips, qreal dpi) { return qRound(twips * dpi / 1440.0); }

QRect twips_rect(int left, int top, int width, int height, qreal dpi) {
    // Rounding the edges rather than the sizes keeps neighbours flush.
    const int x = twips_to_pixels(left, dpi);
    const int y = twips_to_pixels(top, dpi);
    // At 96 DPI, left 20 and width 20 give edges 1 and 3, so the width is 2, though 20 twips alone
    // round to 1.
    return QRect(x, y, twips_to_pixels(left + width, dpi) - x, twips_to_pixels(top + height, dpi) - y);
}

QRect twips_rect_in(const QGroupBox* box, int left, int top, int width, int height, qreal dpi) {
    constexpr int kCaptionTwips = 240;
    const QMargins contents = box->contentsMargins();
    // At 96 DPI the 240 twips are 16 pixels: a contents top of 20 moves the rows down 4, and one
    // of 12 moves them 0, never up.
    const int down = qMax(0, contents.top() - twips_to_pixels(kCaptionTwips, dpi));
    return twips_rect(left, top, width, height, dpi).translated(contents.left(), down);
}

qreal logical_dpi(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace korimba
