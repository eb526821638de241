#include "app/FixedSize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace korimba {

namespace {

class FixedSizeKeeper final : public QObject {
public:
    explicit FixedSizeKeeper(QWidget* window) : QObject(window), window_(window), size_(window->minimumSize()) {
        window->installEventFilter(this);
        follow_window_handle();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) follow_window_handle();
        if (event->type() == QEvent::Resize && returning_ && window_->size() == size_) {
            // The compositor has gone back to an ordinary size: fixed again.
            returning_ = false;
            window_->setFixedSize(size_);
        }
        return false;
    }

private:
    void follow_window_handle() {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle == followed_) return;
        followed_ = handle;
        // Emitted as the state is asked for, before the request leaves: the
        // size limit is lifted in time for the compositor's answer.
        connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state != Qt::WindowMaximized && state != Qt::WindowFullScreen) return;
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            QTimer::singleShot(0, this, [this] {
                returning_ = true;
                window_->setWindowState(window_->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            });
        });
    }

    QWidget* window_;
    QSize size_;
    QPointer<QWindow> followed_;
    bool returning_ = false;
};

}  // namespace

void keep_fixed_size(QWidget* window) {
    // Elsewhere the window manager honours the fixed size and the flags.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    new FixedSizeKeeper(window);
}

}  // namespace korimba
