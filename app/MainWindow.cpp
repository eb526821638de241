#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/Activation.h"
#include "app/AppIcon.h"
#include "app/DroppedFiles.h"
#include "app/FixedSize.h"
#include "app/Fonts.h"
#include "app/Modals.h"
#include "app/Placement.h"
#include "app/StatusAnimation.h"
#include "app/Twips.h"
#include "core/session/UserTexts.h"
#include "core/text/Printable.h"

namespace korimba {

namespace {

QString qt_text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

MainWindow::MainWindow(Modals& modals, SessionEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      modals_(modals),
      session_(*this, std::move(environment)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(kCaptionIdle));
    setWindowIcon(app_icon());
    setFont(gothic_font(9));
    setAcceptDrops(true);
    build_controls();
    build_menu();
    keep_fixed_size(this);
    session_.options().on_change = [this] { follow_options_model(); };
}

MainWindow::~MainWindow() {
    // The dialogs' windows go first, while the models they show still live.
    destroying_ = true;
    session_.options().on_change = nullptr;
    delete options_.data();
    delete question_.data();
    delete about_.data();
}

void MainWindow::build_controls() {
    const qreal dpi = logical_dpi(this);
    setFixedSize(twips_rect(0, 0, 1680, 915, dpi).size());

    // Drops and right clicks on the frames and labels reach the window, which
    // handles them for all of them.
    drop_frame_ = new QGroupBox(this);
    drop_frame_->setObjectName(QStringLiteral("dropFrame"));
    drop_frame_->setGeometry(twips_rect(0, 0, 1695, 855, dpi));
    auto* first_line = new QLabel(QStringLiteral("ここにファイルを"), drop_frame_);
    first_line->setObjectName(QStringLiteral("dropHintFirstLine"));
    first_line->setGeometry(twips_rect(240, 240, 1335, 255, dpi));
    auto* second_line = new QLabel(QStringLiteral("落とすがいい"), drop_frame_);
    second_line->setObjectName(QStringLiteral("dropHintSecondLine"));
    second_line->setGeometry(twips_rect(360, 480, 1215, 255, dpi));

    status_frame_ = new QGroupBox(this);
    status_frame_->setObjectName(QStringLiteral("statusFrame"));
    status_frame_->setGeometry(twips_rect(0, 0, 1695, 855, dpi));
    status_frame_->setAutoFillBackground(true);  // it covers the drop frame while shown
    status_label_ = new QLabel(status_frame_);
    status_label_->setObjectName(QStringLiteral("statusLabel"));
    status_label_->setGeometry(twips_rect(120, 360, 1455, 255, dpi));
    status_label_->setAlignment(Qt::AlignCenter);
    status_label_->setFont(gothic_font(9, true));
    status_label_->hide();
    status_frame_->hide();

    status_timer_ = new QTimer(this);
    status_timer_->setObjectName(QStringLiteral("statusTimer"));
    status_timer_->setInterval(400);
    connect(status_timer_, &QTimer::timeout, this, &MainWindow::animate_status);
}

void MainWindow::build_menu() {
    popup_menu_ = new QMenu(QStringLiteral("ポップアップ"), this);
    popup_menu_->setObjectName(QStringLiteral("popupMenu"));
    const auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    always_on_top_action_ = item(popup_menu_, "alwaysOnTopAction", QStringLiteral("常に手前に表示"));
    always_on_top_action_->setCheckable(true);
    always_on_top_action_->setChecked(true);
    separator(popup_menu_, "separatorAfterAlwaysOnTop");
    QAction* options = item(popup_menu_, "optionsAction", QStringLiteral("オプション"));
    separator(popup_menu_, "separatorAfterOptions");
    item(popup_menu_, "playlistEditorAction", QStringLiteral("プレイリスト エディタ"))->setVisible(false);
    separator(popup_menu_, "separatorAfterPlaylistEditor")->setVisible(false);
    QMenu* help = popup_menu_->addMenu(QStringLiteral("ヘルプ"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = item(help, "aboutAction", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    separator(popup_menu_, "separatorBeforeQuit");
    QAction* quit = item(popup_menu_, "quitAction", QStringLiteral("終了"));

    // A click toggles the check mark first, so `checked` is the new state.
    connect(always_on_top_action_, &QAction::triggered, this, &MainWindow::set_always_on_top);
    connect(options, &QAction::triggered, this, &MainWindow::open_options);
    connect(about, &QAction::triggered, this, &MainWindow::open_about_box);
    connect(quit, &QAction::triggered, this, &MainWindow::exit_sequence);
}

void MainWindow::startup(const std::vector<std::string>& args, const std::string& cwd) {
    // Where the window will open: the messages of the startup keep clear of it.
    centre_on_screen(this, nullptr);
    set_always_on_top(true);
    session_.start_window(args, cwd);
}

QRect MainWindow::opening_rect() {
    // The title bar is not known before a window exists: a generous one.
    const QSize client = twips_rect(0, 0, 1680, 915, logical_dpi(nullptr)).size();
    return centred_frame(client, QMargins(8, 40, 8, 8), nullptr);
}

void MainWindow::show_centred() {
    centre_on_screen(this, nullptr);
    show();
    // A command line may have asked already: the question stays above this
    // window and keeps the keyboard.
    if (question_) question_->bring_forward();
}

QList<QRect> MainWindow::windows_to_keep_clear(const QWidget* opening) const {
    const QMargins frame = frame_margins(this);
    QList<QRect> rects{frame_rect(this, frame)};
    // The question opens centred: where it is, or where it will open.
    rects << (question_ ? frame_rect(question_, frame_margins(question_, this))
                        : centred_frame(AddFilesDialog::client_size(logical_dpi(this)), frame, this));
    for (const QWidget* other : {static_cast<const QWidget*>(options_.data()), static_cast<const QWidget*>(about_.data())})
        if (other != nullptr && other != opening && other->isVisible())
            rects << frame_rect(other, frame_margins(other, this));
    return rects;
}

void MainWindow::place_beside(QWidget* window) const {
    place_clear_of(window, frame_margins(window, this), windows_to_keep_clear(window), this);
}

void MainWindow::take_forwarded(const QList<QByteArray>& args, const QByteArray& cwd, const HandOverReply& reply) {
    if (ending_) {
        reply(false);
        return;
    }
    if (args.isEmpty()) {
        // A later start without paths: the user looks for the window, perhaps minimised.
        bring_back();
        reply(true);
        return;
    }
    std::vector<std::string> pieces;
    pieces.reserve(static_cast<std::size_t>(args.size()));
    for (const QByteArray& arg : args) pieces.push_back(arg.toStdString());
    session_.take_command_line(pieces, cwd.toStdString(), [reply](bool taken) { reply(taken); });
}

void MainWindow::bring_back() {
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (isHidden()) return;  // still starting: it is shown when ready
    raise();
    activate_or_alert(this);
    // The question keeps the keyboard: it is what the user must answer.
    if (question_) question_->bring_forward();
}

void MainWindow::exit_sequence() {
    if (ending_) return;
    ending_ = true;
    // A running search stops at once; an output step writes nothing more;
    // batches still waiting are dropped.
    session_.end();
    status_timer_->stop();
    if (question_) question_->dismiss();
    session_.options().close();
    if (about_) about_->close();
    close();
    emit program_ended();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!ending_) exit_sequence();
    event->accept();
}

void MainWindow::set_always_on_top(bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* window = windowHandle()) {
        // QWidget::setWindowFlags would recreate a shown window, which hides
        // and re-places it; the platform window takes the hint in place.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    // Off is not merely an ordinary window where it stands: behind all others.
    if (!on) lower();
    topmost_ = on;
    always_on_top_action_->setChecked(on);
}

void MainWindow::open_options() {
    if (ending_) return;
    session_.open_options();
    if (options_) {
        options_->raise();
        options_->activateWindow();
    }
}

void MainWindow::follow_options_model() {
    if (destroying_) return;
    OptionsModel& model = session_.options();
    if (!options_) {
        // A dialog the output step or the settings created hidden needs no window.
        if (model.shown()) {
            options_ = new OptionsDialog(session_, [this](QWidget* window) { place_beside(window); }, this);
            options_->setWindowIcon(windowIcon());
        }
        return;
    }
    if (model.exists()) {
        options_->render();
        return;
    }
    OptionsDialog* window = options_.data();
    options_ = nullptr;
    window->detach();
    // This can run inside the window's own button handler.
    window->deleteLater();
}

void MainWindow::open_about_box() {
    if (ending_) return;
    if (!about_) {
        about_ = new AboutBox(this);
        // Let go at once: the window is deleted later, and while a search
        // runs "later" can come after the next opening.
        connect(about_, &QDialog::finished, this, [this, box = about_.data()] {
            if (about_ == box) about_ = nullptr;
        });
        place_beside(about_);
    }
    about_->show();
    activate_or_alert(about_);
}

// Only data with a local file is taken: text or a remote address would give
// an empty list, and with the question skipped that would replace the playlist.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (dropped_files(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void MainWindow::dropEvent(QDropEvent* event) {
    auto files = dropped_files(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Taken in from the event loop: the drag source is answered first, and a
    // long search does not run inside the platform's drop handling.
    QMetaObject::invokeMethod(
        this,
        [this, files = std::move(files)] {
            if (!ending_) session_.take_drop(files);
        },
        Qt::QueuedConnection);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (ending_) return;
    popup_menu_->popup(event->globalPos());
    event->accept();
}

void MainWindow::animate_status() {
    if (status_frame_->isHidden() && status_timer_->isActive()) {
        status_frame_->show();
        status_label_->show();
        if (windowTitle() == QString::fromUtf8(kCaptionSearching))
            status_label_->setText(QString::fromUtf8(kCaptionSearching));
    }
    status_label_->setText(next_status_text(status_label_->text()));
}

void MainWindow::show_caption(const std::string& caption) { setWindowTitle(qt_text(caption)); }

void MainWindow::show_status(StatusDisplay status) {
    switch (status) {
        case StatusDisplay::Searching:
            if (!status_timer_->isActive()) status_timer_->start();
            break;
        case StatusDisplay::Writing:
            setCursor(Qt::WaitCursor);
            break;
        case StatusDisplay::Written:
            unsetCursor();
            status_timer_->stop();
            // Seen only while the frame is up, until the completion message closes.
            status_label_->setText(QString::fromUtf8(kDoneStatus));
            break;
        case StatusDisplay::Resting:
            unsetCursor();
            status_timer_->stop();
            status_frame_->hide();
            status_label_->hide();
            break;
    }
}

void MainWindow::wait_for_search(RunningSearch& search) {
    // A small folder is searched before a wait could be seen.
    if (search.wait_for(std::chrono::milliseconds(kQuickSearchMs))) return;
    // The window lives on while the search runs: the animation, the menu,
    // moving it, drops (which wait for the batch) and the answers.
    QEventLoop loop;
    QTimer collect;
    collect.setInterval(kCollectIntervalMs);
    connect(&collect, &QTimer::timeout, &loop, [&search] { search.collect(); });
    collect.start();
    search.on_end([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    loop.exec();
    search.on_end({});
}

void MainWindow::let_events_run(const SearchProgress&) { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void MainWindow::ask_add_files() {
    if (ending_) return;
    if (question_) {
        // At most one question; asked again, it comes back to the user.
        question_->bring_forward();
        return;
    }
    question_ = new AddFilesDialog(this);
    question_->setWindowIcon(windowIcon());
    connect(question_, &AddFilesDialog::answered, this, [this](AddFilesAnswer answer) { session_.answer(answer); });
    // It covers the main window: a drop on it adds to the collection it asks about.
    forward_drops(question_, this, [this](std::vector<std::string> files) {
        if (!ending_) session_.take_drop(files);
    });
    connect(question_, &QDialog::finished, this, [this, dialog = question_.data()] {
        if (question_ == dialog) question_ = nullptr;
    });
    question_->show_centred(this);
}

void MainWindow::close_add_files() {
    if (question_) question_->dismiss();
}

void MainWindow::tell(const Notice& notice) {
    if (notice.kind == Notice::Kind::SomeUnsearched || notice.kind == Notice::Kind::NothingToSearch) {
        // Also on stderr: a command line may come from a script. The
        // completion message counts what was skipped.
        for (const auto& u : notice.unsearched) {
            const std::string shown = printable(u.path);
            if (u.why == Unsearched::Why::Missing)
                std::fprintf(stderr, "korimba: '%s' does not exist; skipped.\n", shown.c_str());
            else if (u.why == Unsearched::Why::NoFolder)
                std::fprintf(stderr, "korimba: '%s' is neither a file nor a folder; skipped.\n", shown.c_str());
            else if (u.why == Unsearched::Why::Cycle)
                std::fprintf(stderr, "korimba: the folder '%s' is one of the folders that hold it (a file system loop); not entered.\n",
                             shown.c_str());
            else if (u.why == Unsearched::Why::HoldsNul)
                std::fprintf(stderr, "korimba: '%s' holds a NUL byte, which no file name can; skipped.\n", shown.c_str());
            else
                std::fprintf(stderr, "korimba: cannot read '%s': %s; skipped.\n", shown.c_str(), u.reason.c_str());
        }
        if (notice.kind == Notice::Kind::SomeUnsearched) return;
    }
    if (ending_) return;
    QWidget* parent = notice.about_options() ? options_parent() : this;
    MessageRequest request{notice.text(), notice.title(), notice.critical(), windows_to_keep_clear(), {}, this};
    // The box holds the main window still; what is dropped on it waits for the running work, as a hand-over does.
    request.on_drop = [this](std::vector<std::string> files) {
        if (!ending_) session_.take_drop(files);
    };
    modals_.message(parent, request);
}

QWidget* MainWindow::options_parent() { return options_ ? static_cast<QWidget*>(options_.data()) : this; }

std::optional<std::string> MainWindow::choose_file(const SaveFileRequest& request) {
    return modals_.save_file_name(options_parent(), request);
}

void MainWindow::quit() { exit_sequence(); }

}  // namespace korimba
