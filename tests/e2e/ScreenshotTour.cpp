/*
 * Walks the live main window through a list of steps and saves pictures of what is on the screen.
 * start() fills the list, and next() runs one step at a time from the event loop with a pause
 * after each, so that what one step opens can be photographed by the following one. Dialogs that
 * block their caller are handled by a poll armed beforehand, which acts from inside the dialog's
 * own event loop. A failed picture is reported on stderr and the tour goes on.
 */
#include "tests/e2e/ScreenshotTour.h"

#include <cerrno>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "app/MainWindow.h"
#include "app/Placement.h"
#include "app/QtModals.h"
#include "app/SingleInstance.h"
#include "core/session/UserTexts.h"

namespace korimba {

namespace {

constexpr int kSettleMs = 600;  // long enough for the X server to map and paint a window
// The index in steps_ of the step that calls next() itself. It has to move with that step:
// otherwise the animation would advance the tour twice, and the step now at this index would end
// it.
constexpr std::size_t kAnimationStep = 2;

QScreen* screen_of(QWidget* window) {
    return window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
}

// Finds the button by its object name; a missing window or button is passed over silently. The
// click runs its slots directly, so a click that opens a modal dialog returns after that dialog
// has closed.
void click(QWidget* window, const char* name) {
    if (window == nullptr) return;
    if (auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name))) button->click();
}

}  // namespace

// The window is held by reference and must outlive the tour.
ScreenshotTour::ScreenshotTour(MainWindow& window, QString folder, QString existing_file)
    : window_(window), folder_(std::move(folder)), existing_file_(std::move(existing_file)) {}

void ScreenshotTour::save(QWidget* window, const QString& name) {
    if (window == nullptr || !window->isVisible()) {
        std::fprintf(stderr, "korimba: screenshot '%s': the window is not shown\n", qPrintable(name));
        return;
    }
    // The pixels the X server shows, not a fresh rendering of the widget.
    const QPixmap picture = screen_of(window)->grabWindow(window->winId());
    const QString path = folder_.filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path))
        std::fprintf(stderr, "korimba: screenshot '%s' could not be saved\n", qPrintable(path));
}

void ScreenshotTour::save_framed(QWidget* window, const QString& name) {
    if (window == nullptr || !window->isVisible()) {
        std::fprintf(stderr, "korimba: screenshot '%s': the window is not shown\n", qPrintable(name));
        return;
    }
    // The frame belongs to the window manager: taken from the screen. Qt may
    // not know it yet; then it is as wide as the main window's.
    QRect frame = window->frameGeometry();
    // A frame equal to the client area means that no margins are known yet. With margins of 4
    // left, right and bottom and 24 on top, a 400x300 client area at (100,100) becomes a 408x328
    // picture from (96,76).
    if (!frame.contains(window->geometry()) || frame == window->geometry())
        frame = window->geometry().marginsAdded(frame_margins(&window_));
    // Window 0 stands for the whole screen, so anything lying over this rectangle gets into the
    // picture too.
    const QPixmap picture = screen_of(window)->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = folder_.filePath(name + QStringLiteral("-framed.png"));
    if (picture.isNull() || !picture.save(path))
        std::fprintf(stderr, "korimba: screenshot '%s' could not be saved\n", qPrintable(path));
}

void ScreenshotTour::save_screen(const QString& name) {
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = folder_.filePath(QStringLiteral("screen-") + name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path))
        std::fprintf(stderr, "korimba: screenshot '%s' could not be saved\n", qPrintable(path));
}

// Call this before opening the modal window, because opening it blocks the caller while the timer
// keeps firing in the nested event loop. There is no time limit: the poll waits until a matching
// window appears. `over` is just compared, never dereferenced.
void ScreenshotTour::when_modal(std::function<void(QWidget*)> act, const QWidget* over) {
    auto* poll = new QTimer(this);
    poll->setInterval(50);
    connect(poll, &QTimer::timeout, this, [this, poll, act, over] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog that is already open stays the active modal until its prompt appears; without
        // `over` it would be taken for the prompt.
        if (modal == nullptr || modal == over || !modal->isVisible()) return;
        // Stopped first so that `act` is scheduled once. The timer is inside its own signal here,
        // hence deleteLater() and not delete.
        poll->stop();
        poll->deleteLater();
        // With the modal as context, the call is dropped if the window is destroyed during the
        // pause, so `act` gets no dangling pointer.
        QTimer::singleShot(kSettleMs, modal, [act, modal] { act(modal); });
    });
    poll->start();
}

void ScreenshotTour::message(const QString& name, const Notice& notice) {
    when_modal([this, name](QWidget* box) {
        save(box, name);
        save_framed(box, name);
        if (name == QStringLiteral("message-written")) save_screen(name);
        // Closing the box is what lets tell() below return.
        if (auto* message_box = qobject_cast<QMessageBox*>(box)) message_box->accept();
    });
    window_.tell(notice);  // returns once the box is closed
}

void ScreenshotTour::unanswered_start_message(const QString& name) {
    when_modal([this, name](QWidget* box) {
        save(box, name);
        save_framed(box, name);
        if (auto* message_box = qobject_cast<QMessageBox*>(box)) message_box->accept();
    });
    const StartOutcome outcome =
        start_outcome(SingleInstance::Role::Unreachable, QStringLiteral("the running Korimba did not answer"), 2);
    // Shown without a parent and not through the main window's tell().
    QtModals modals;
    if (outcome.message) modals.message(nullptr, *outcome.message);  // returns once the box is closed
}

// Most windows are opened at the end of one step and saved at the start of the next, which gives
// them the settling pause in between. Nothing runs before control is back in the event loop.
void ScreenshotTour::start() {
    MainWindow& w = window_;
    steps_ = {
        [this, &w] {
            save(&w, QStringLiteral("main-window"));
            save_framed(&w, QStringLiteral("main-window"));
        },
        [&w] { w.popup_menu()->popup(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2))); },
        [this, &w] {
            save(w.popup_menu(), QStringLiteral("menu"));
            // Hidden before the animation so that the menu does not cover the main window in its
            // pictures.
            w.popup_menu()->hide();
            // What the session does when it starts a batch; the pictures are
            // taken between ticks of the status timer, after the second and the fourth.
            auto* timer = w.findChild<QTimer*>(QStringLiteral("statusTimer"));
            // The counter and the connection are shared because the slot outlives this step. The
            // slot needs its own connection to end it, and that exists only once connect() has
            // returned.
            auto ticks = std::make_shared<int>(0);
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(timer, &QTimer::timeout, this, [this, &w, ticks, connection] {
                ++*ticks;
                if (*ticks == 2) {
                    // The 150 ms leave time to repaint the label after the tick. Starting from the
                    // full text, the second tick shows "検" with padding and the fourth the full
                    // text again.
                    after(150, [this, &w] { save(&w, QStringLiteral("status-animation-1")); });
                } else if (*ticks == 4) {
                    disconnect(*connection);
                    after(150, [this, &w] {
                        save(&w, QStringLiteral("status-animation-2"));
                        // Status and caption go back to idle before the tour continues, so that
                        // later pictures do not show a search.
                        w.show_status(StatusDisplay::Resting);
                        w.show_caption(kCaptionIdle);
                        next();
                    });
                }
            });
            // The counter is connected before the status changes, so no tick of the search is
            // missed.
            w.show_caption(kCaptionSearching);
            w.show_status(StatusDisplay::Searching);
        },
        [&w] { w.ask_add_files(); },
        [this, &w] {
            save(w.add_files_dialog(), QStringLiteral("confirmation"));
            save_framed(w.add_files_dialog(), QStringLiteral("confirmation"));
            save_screen(QStringLiteral("confirmation"));
            // The question stays open: the other windows open beside it.
            w.open_options();
        },
        [this, &w] {
            save(w.options_dialog(), QStringLiteral("options"));
            save_framed(w.options_dialog(), QStringLiteral("options"));
            // Ticked, the designated place and the automatic quit light up
            // the controls that depend on them.
            click(w.options_dialog(), "savePlaceCheckBox");
            click(w.options_dialog(), "quitAfterOutputCheckBox");
        },
        [this, &w] {
            save(w.options_dialog(), QStringLiteral("options-ticked"));
            // The save-file dialog, then its question before replacing a file.
            when_modal([this](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                // Another kind of modal is left as it is; the steps below need a QFileDialog.
                if (dialog == nullptr) return;
                save(dialog, QStringLiteral("save-dialog"));
                save_framed(dialog, QStringLiteral("save-dialog"));
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(existing_file_);
                // Armed before accept(), which blocks in the overwrite question.
                when_modal(
                    [this](QWidget* prompt) {
                        save_framed(prompt, QStringLiteral("overwrite-prompt"));
                        if (auto* box = qobject_cast<QMessageBox*>(prompt)) box->button(QMessageBox::No)->click();
                    },
                    dialog);
                // QFileDialog makes accept() protected, while QDialog has it public. The call is
                // virtual, so the file dialog's own version still runs and asks the question.
                static_cast<QDialog*>(dialog)->accept();  // returns once the prompt is answered
                // Answering No leaves the file dialog open, so it has to be closed here or the
                // browse click would not return.
                static_cast<QDialog*>(dialog)->reject();
            });
            click(w.options_dialog(), "browseButton");  // returns once the dialog is closed
        },
        [&w] { w.open_about_box(); },
        [this, &w] {
            save(w.about_box(), QStringLiteral("about"));
            save_framed(w.about_box(), QStringLiteral("about"));
            // The question, the options and the about box are open together at this point; they
            // are closed afterwards, starting with the last one opened.
            save_screen(QStringLiteral("all-open"));
            if (w.about_box() != nullptr) w.about_box()->close();
            click(w.options_dialog(), "cancelButton");
            click(w.add_files_dialog(), "cancelButton");
        },
        [this] {
            // All the boxes fit in one step because each message() returns after its box is
            // closed. The notices are made up: no file is written and no search is run.
            Notice written(Notice::Kind::Written);
            written.path = QDir::homePath().toStdString() + "/Desktop/Favorites.m3u";
            written.written = 1234;
            message(QStringLiteral("message-written"), written);
            // The same notice is shown again with three counts set to 2, to picture the box with
            // and without them.
            written.left_out = written.skipped_paths = written.unreadable_folders = 2;
            message(QStringLiteral("message-written-with-counts"), written);
            message(QStringLiteral("message-in-use"), Notice(Notice::Kind::InUse));
            message(QStringLiteral("message-no-output-path"), Notice(Notice::Kind::NoOutputPath));
            Notice failed(Notice::Kind::WriteFailed);
            failed.path = QDir::homePath().toStdString() + "/Desktop/Favorites.m3u";
            failed.error = ENOSPC;
            failed.reason = "No space left on device";
            message(QStringLiteral("message-write-failed"), failed);
            failed.read_only = true;
            message(QStringLiteral("message-write-failed-read-only"), failed);
            Notice nothing(Notice::Kind::NothingToSearch);
            nothing.unsearched.push_back({QDir::homePath().toStdString() + "/no such folder", Unsearched::Why::Missing,
                                          0, {}, true});
            message(QStringLiteral("message-nothing-to-search"), nothing);
            Notice settings(Notice::Kind::SettingsProblems);
            SettingsProblem problem;
            problem.kind = SettingsProblem::Kind::NotInteger;
            problem.path = QDir::homePath().toStdString() + "/TOVEN.ini";
            problem.field = "format";
            problem.text = "x";
            settings.problems.push_back(problem);
            message(QStringLiteral("message-settings-problems"), settings);
            unanswered_start_message(QStringLiteral("message-unanswered-start"));
        },
        [&w] { w.exit_sequence(); },
    };
    position_ = 0;
    after(kSettleMs, [this] { next(); });
}

void ScreenshotTour::next() {
    if (position_ >= steps_.size()) return;
    // The position moves on before the step runs, so a step may call next() itself: the animation
    // runs as step 2 with position_ at 3, and its next() runs step 3.
    const std::size_t step = position_++;
    steps_[step]();
    // The animation step goes on by itself after its last picture; every other
    // step waits for the window system to show what it opened.
    if (position_ >= steps_.size() || step == kAnimationStep) return;
    after(kSettleMs, [this] { next(); });
}

// The tour is the timer's context, so a pending step is dropped if the tour is destroyed first.
void ScreenshotTour::after(int ms, std::function<void()> step) {
    QTimer::singleShot(ms, this, std::move(step));
}

}  // namespace korimba
