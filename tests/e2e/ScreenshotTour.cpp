#include "tests/e2e/ScreenshotTour.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "app/MainWindow.h"
#include "core/session/UserTexts.h"

namespace korimba {

namespace {

constexpr int kSettleMs = 600;  // long enough for the X server to map and paint a window
constexpr std::size_t kAnimationStep = 2;

}  // namespace

ScreenshotTour::ScreenshotTour(MainWindow& window, QString folder) : window_(window), folder_(std::move(folder)) {}

void ScreenshotTour::save(QWidget* window, const QString& name) {
    if (window == nullptr || !window->isVisible()) {
        std::fprintf(stderr, "korimba: screenshot '%s': the window is not shown\n", qPrintable(name));
        return;
    }
    // The pixels the X server shows, not a fresh rendering of the widget.
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    const QPixmap picture = screen->grabWindow(window->winId());
    const QString path = folder_.filePath(name);
    if (picture.isNull() || !picture.save(path))
        std::fprintf(stderr, "korimba: screenshot '%s' could not be saved\n", qPrintable(path));
}

void ScreenshotTour::start() {
    MainWindow& w = window_;
    steps_ = {
        [this, &w] { save(&w, QStringLiteral("main-window.png")); },
        [&w] { w.popup_menu()->popup(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2))); },
        [this, &w] {
            save(w.popup_menu(), QStringLiteral("menu.png"));
            w.popup_menu()->hide();
            // What the session does when it starts a batch; the pictures are
            // taken between ticks of the status timer, after the second and the fourth.
            auto* timer = w.findChild<QTimer*>(QStringLiteral("statusTimer"));
            auto ticks = std::make_shared<int>(0);
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(timer, &QTimer::timeout, this, [this, &w, ticks, connection] {
                ++*ticks;
                if (*ticks == 2) {
                    after(150, [this, &w] { save(&w, QStringLiteral("status-animation-1.png")); });
                } else if (*ticks == 4) {
                    disconnect(*connection);
                    after(150, [this, &w] {
                        save(&w, QStringLiteral("status-animation-2.png"));
                        w.show_status(StatusDisplay::Resting);
                        w.show_caption(kCaptionIdle);
                        next();
                    });
                }
            });
            w.show_caption(kCaptionSearching);
            w.show_status(StatusDisplay::Searching);
        },
        [&w] { w.ask_add_files(); },
        [this, &w] {
            save(w.add_files_dialog(), QStringLiteral("confirmation.png"));
            if (w.add_files_dialog() != nullptr)
                w.add_files_dialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            w.open_options();
        },
        [this, &w] {
            save(w.options_dialog(), QStringLiteral("options.png"));
            if (w.options_dialog() != nullptr) {
                // Ticked, the designated place and the automatic quit light up
                // the controls that depend on them.
                w.options_dialog()->findChild<QCheckBox*>(QStringLiteral("savePlaceCheckBox"))->click();
                w.options_dialog()->findChild<QCheckBox*>(QStringLiteral("quitAfterOutputCheckBox"))->click();
            }
        },
        [this, &w] {
            save(w.options_dialog(), QStringLiteral("options-ticked.png"));
            if (w.options_dialog() != nullptr)
                w.options_dialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            w.open_about_box();
        },
        [this, &w] {
            save(w.about_box(), QStringLiteral("about.png"));
            w.exit_sequence();
        },
    };
    position_ = 0;
    after(kSettleMs, [this] { next(); });
}

void ScreenshotTour::next() {
    if (position_ >= steps_.size()) return;
    const std::size_t step = position_++;
    steps_[step]();
    // The animation step goes on by itself after its last picture; every other
    // step waits for the window system to show what it opened.
    if (position_ >= steps_.size() || step == kAnimationStep) return;
    after(kSettleMs, [this] { next(); });
}

void ScreenshotTour::after(int ms, std::function<void()> step) {
    QTimer::singleShot(ms, this, std::move(step));
}

}  // namespace korimba
