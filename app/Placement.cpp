#include "app/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <vector>

#include "core/windowing/ClearPlace.h"

namespace korimba {

namespace {

const QScreen* screen_of(const QWidget* over) {
    const QScreen* screen = over != nullptr ? over->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void centre_on_screen(QWidget* window, const QWidget* over) {
    if (screen_of(over) == nullptr) return;
    window->move(centred_frame(window->size(), {}, over).topLeft());
}

QRect centred_frame(QSize size, const QMargins& frame, const QWidget* over) {
    const QScreen* screen = screen_of(over);
    QRect client(QPoint(0, 0), size);
    if (screen != nullptr) client.moveCenter(screen->availableGeometry().center());
    // The window's position is its frame's corner.
    return QRect(client.topLeft(), size.grownBy(frame));
}

QRect clear_place(QSize size, const QList<QRect>& keep_clear, const QRect& available) {
    const auto screen_rect = [](const QRect& r) { return ScreenRect{r.left(), r.top(), r.width(), r.height()}; };
    std::vector<ScreenRect> rects;
    for (const QRect& r : keep_clear) rects.push_back(screen_rect(r));
    const ScreenRect place = korimba::clear_place(size.width(), size.height(), rects, screen_rect(available));
    return QRect(place.left, place.top, place.width, place.height);
}

namespace {

/// True when the window manager has told the shown `window`'s frame.
bool frame_known(const QWidget* window) {
    if (!window->isVisible()) return false;
    const QRect frame = window->frameGeometry();
    // While the window manager frames a window, Qt can report nonsense.
    return frame != window->geometry() && frame.contains(window->geometry());
}

}  // namespace

QMargins frame_margins(const QWidget* window, const QWidget* like) {
    for (const QWidget* w : {window, like}) {
        if (w == nullptr || !frame_known(w)) continue;
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }
    const QWidget* styled = window != nullptr ? window : like;
    const int title = styled != nullptr ? styled->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, styled) : 0;
    return {0, title, 0, 0};
}

QRect frame_rect(const QWidget* window, const QMargins& frame) {
    if (frame_known(window)) return window->frameGeometry();
    // Before the frame is known, pos() is where its corner will be.
    return QRect(window->pos(), window->size().grownBy(frame));
}

void place_clear_of(QWidget* window, const QMargins& frame, const QList<QRect>& keep_clear, const QWidget* over) {
    const QScreen* screen = screen_of(over);
    if (screen == nullptr) return;
    const QPoint corner = clear_place(window->size().grownBy(frame), keep_clear, screen->availableGeometry()).topLeft();
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->move(corner);  // taken as the frame's corner when the window appears
        return;
    }
    // A window that exists takes the part of its frame that Qt does not know
    // yet (all of it, before the window manager has framed it) as client area.
    const QPoint known = window->geometry().topLeft() - window->pos();
    window->move(corner + QPoint(frame.left(), frame.top()) - known);
}

}  // namespace korimba
