#include "app/Activation.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace korimba {

void activate_or_alert(QWidget* window) {
    if (window == nullptr || !window->isVisible()) return;
    window->raise();
    window->activateWindow();
    // A window manager that prevents focus stealing may refuse; then the
    // window at least asks for the user's eye in the taskbar or its frame.
    QTimer::singleShot(kActivationGraceMs, window, [window] {
        if (window->isVisible() && !window->isActiveWindow()) QApplication::alert(window);
    });
}

}  // namespace korimba
