#include "app/ScreenshotTour.h"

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

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Form3.h"
#include "app/frmOptions.h"
#include "core/collection/Intake.h"

namespace korimba {

namespace {

constexpr int kSettleMs = 600;  // long enough for the X server to map and paint a window
constexpr std::size_t kAnimationStep = 2;

}  // namespace

ScreenshotTour::ScreenshotTour(Form1& form1, QString folder) : form1_(form1), folder_(std::move(folder)) {}

std::unique_ptr<ScreenshotTour> ScreenshotTour::from_environment(Form1& form1) {
    const QByteArray folder = qgetenv("KORIMBA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return nullptr;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    auto tour = std::make_unique<ScreenshotTour>(form1, QString::fromLocal8Bit(folder));
    tour->start();
    return tour;
}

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
    Form1& w = form1_;
    steps_ = {
        [this, &w] { save(&w, QStringLiteral("main-window.png")); },
        [&w] { w.popup_menu()->popup(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2))); },
        [this, &w] {
            save(w.popup_menu(), QStringLiteral("menu.png"));
            w.popup_menu()->hide();
            // What the intake does when it starts a batch; the pictures are
            // taken between ticks of Timer1, after the second and the fourth.
            auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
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
                        w.set_timer_enabled(false);
                        w.hide_status_frame();
                        w.set_status_text("");
                        w.set_caption(kCaptionIdle);
                        next();
                    });
                }
            });
            w.set_caption(kCaptionSearching);
            w.set_timer_enabled(true);
        },
        [&w] { w.kakunin(); },
        [this, &w] {
            save(w.confirmation(), QStringLiteral("confirmation.png"));
            if (w.confirmation() != nullptr)
                w.confirmation()->findChild<QPushButton*>(QStringLiteral("Cmdccl"))->click();
            w.popup_mnu_opn_click();
        },
        [this, &w] {
            save(w.options_window(), QStringLiteral("options.png"));
            if (w.options_window() != nullptr) {
                // Ticked, the designated place and the automatic quit light up
                // the controls that depend on them.
                w.options_window()->findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
                w.options_window()->findChild<QCheckBox*>(QStringLiteral("Check2"))->click();
            }
        },
        [this, &w] {
            save(w.options_window(), QStringLiteral("options-ticked.png"));
            if (w.options_window() != nullptr)
                w.options_window()->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            w.popup_mnu_help_ver_click();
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
