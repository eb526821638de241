#include "app/Form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/AppIcon.h"
#include "app/DroppedFiles.h"
#include "app/Fonts.h"
#include "app/Form3.h"
#include "app/Modals.h"
#include "app/Placement.h"
#include "app/StatusAnimation.h"
#include "app/Twips.h"
#include "app/frmOptions.h"
#include "core/output/OutputTexts.h"
#include "core/settings/SettingsSteps.h"

namespace korimba {

namespace {

QString qt_text(const std::string& utf8) { return QString::fromStdString(utf8); }

/// Text read from a fixed-size buffer ends at its first NUL.
std::string cut_at_nul(std::string text) {
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

constexpr const char* kSettingsProblemTitle = "Korimba - 設定ファイル";

}  // namespace

Form1::Form1(Modals& modals, platform::Clipboard& clipboard, AppEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      modals_(modals),
      environment_(std::move(environment)),
      settings_(environment_.settings_path),
      options_(state_, settings_, *this),
      output_(collection_, state_, options_, clipboard, *this),
      intake_(collection_, state_, *this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kCaptionIdle));
    setWindowIcon(app_icon());
    setFont(gothic_font(9));
    setAcceptDrops(true);
    build_controls();
    build_menu();
}

Form1::~Form1() {
    // The dialogs' windows go first, while the models they show still live;
    // the options form is closed here, so that no notice of it reaches a
    // window half destroyed.
    destroying_ = true;
    delete form3_.data();
    if (options_.exists()) options_.close();
    delete form2_.data();
    delete about_.data();
}

void Form1::build_controls() {
    const qreal dpi = logical_dpi(this);
    setFixedSize(twips_rect(0, 0, 1680, 915, dpi).size());

    // Drops and right clicks on the frames and labels reach the window, which
    // handles them for all of them.
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(twips_rect(0, 0, 1695, 855, dpi));
    label1_ = new QLabel(QStringLiteral("ここにファイルを"), frame1_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(twips_rect(240, 240, 1335, 255, dpi));
    label2_ = new QLabel(QStringLiteral("落とすがいい"), frame1_);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(twips_rect(360, 480, 1215, 255, dpi));

    frame2_ = new QGroupBox(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setGeometry(twips_rect(0, 0, 1695, 855, dpi));
    frame2_->setAutoFillBackground(true);  // it covers the drop frame while shown
    label3_ = new QLabel(frame2_);
    label3_->setObjectName(QStringLiteral("Label3"));
    label3_->setGeometry(twips_rect(120, 360, 1455, 255, dpi));
    label3_->setAlignment(Qt::AlignCenter);
    label3_->setFont(gothic_font(9, true));
    label3_->hide();
    frame2_->hide();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(400);
    connect(timer1_, &QTimer::timeout, this, &Form1::timer1_tick);
}

void Form1::build_menu() {
    popup_mnu_ = new QMenu(QStringLiteral("ポップアップ"), this);
    popup_mnu_->setObjectName(QStringLiteral("popup_mnu"));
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
    popup_mnu_mae_ = item(popup_mnu_, "popup_mnu_mae", QStringLiteral("常に手前に表示"));
    popup_mnu_mae_->setCheckable(true);
    popup_mnu_mae_->setChecked(true);
    separator(popup_mnu_, "popup_mnu_bou01");
    QAction* opn = item(popup_mnu_, "popup_mnu_opn", QStringLiteral("オプション"));
    separator(popup_mnu_, "popup_mnu_bou04");
    item(popup_mnu_, "popup_mnu_edit", QStringLiteral("プレイリスト エディタ"))->setVisible(false);
    separator(popup_mnu_, "popup_mnu_bou02")->setVisible(false);
    QMenu* help = popup_mnu_->addMenu(QStringLiteral("ヘルプ"));
    help->setObjectName(QStringLiteral("popup_mnu_help"));
    QAction* ver = item(help, "popup_mnu_help_ver", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    separator(popup_mnu_, "popup_mnu_bou03");
    QAction* end = item(popup_mnu_, "popup_mnu_end", QStringLiteral("終了"));

    // A click toggles the check mark first, so `checked` is the new state.
    connect(popup_mnu_mae_, &QAction::triggered, this, &Form1::popup_mnu_mae_click);
    connect(opn, &QAction::triggered, this, &Form1::popup_mnu_opn_click);
    connect(ver, &QAction::triggered, this, &Form1::popup_mnu_help_ver_click);
    connect(end, &QAction::triggered, this, &Form1::exit_sequence);
}

void Form1::startup(const std::vector<std::string>& args, const std::string& cwd) {
    // FindFile already holds the first finder (Collection creates it).
    collection_.Text3 = threshold_text(environment_.now());
    state_.desktop_path = cut_at_nul(environment_.desktop_folder());
    state_.default_file = default_file_in(state_.desktop_path);
    // The options dialog's first use: it is created hidden and runs its load reaction.
    options_.form().set_Text1(state_.default_file);
    popup_mnu_mae_->setChecked(true);
    place_topmost(true);
    tell_settings_problems(run_settings_step(settings_, state_, options_));
    take_command_line(args, cwd);
    if (ending_) return;
    setWindowTitle(QString::fromUtf8(kCaptionIdle));
}

void Form1::show_centred() {
    centre_on_screen(this, nullptr);
    show();
}

void Form1::take_forwarded(const QList<QByteArray>& args, const QByteArray& cwd) {
    if (ending_) return;
    std::vector<std::string> pieces;
    pieces.reserve(static_cast<std::size_t>(args.size()));
    for (const QByteArray& arg : args) pieces.push_back(arg.toStdString());
    take_command_line(pieces, cwd.toStdString());
}

void Form1::take_command_line(const std::vector<std::string>& args, const std::string& cwd) {
    for (const auto& missing : intake_.command_line(args, cwd))
        std::fprintf(stderr, "korimba: '%s' does not exist; skipped.\n", missing.c_str());
}

void Form1::exit_sequence() {
    if (ending_) return;
    ending_ = true;
    // A search running in a yield stops at its next entry; an output step
    // writes nothing more; batches still waiting are dropped.
    intake_.abort();
    output_.abort();
    timer1_->stop();
    if (form2_) form2_->close();
    if (options_.exists()) options_.close();
    if (about_) about_->close();
    close();
    emit program_ended();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (!ending_) exit_sequence();
    event->accept();
}

void Form1::popup_mnu_mae_click(bool checked) {
    place_topmost(checked);
    popup_mnu_mae_->setChecked(checked);
}

void Form1::place_topmost(bool on) {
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
}

void Form1::popup_mnu_opn_click() {
    if (ending_) return;
    const auto problems = options_.popup_mnu_opn_Click();
    if (form3_) {
        form3_->raise();
        form3_->activateWindow();
    }
    tell_settings_problems(problems);
}

void Form1::popup_mnu_help_ver_click() {
    if (ending_) return;
    if (!about_) {
        about_ = new frmOptions(this);
        // Let go at once: the window is deleted later, and while a search
        // runs "later" can come after the next opening.
        connect(about_, &QDialog::finished, this, [this, box = about_.data()] {
            if (about_ == box) about_ = nullptr;
        });
        centre_on_screen(about_, this);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void Form1::tell_settings_problems(const std::vector<SettingsProblem>& problems) {
    if (problems.empty() || ending_) return;
    modals_.message(this, {settings_problems_message(problems), kSettingsProblemTitle, false});
}

void Form1::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void Form1::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void Form1::dropEvent(QDropEvent* event) {
    auto files = dropped_files(event->mimeData());
    event->acceptProposedAction();
    // Taken in from the event loop: the drag source is answered first, and a
    // long search does not run inside the platform's drop handling.
    QMetaObject::invokeMethod(
        this,
        [this, files = std::move(files)] {
            if (!ending_) intake_.drop(files);
        },
        Qt::QueuedConnection);
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
    if (ending_) return;
    popup_mnu_->popup(event->globalPos());
    event->accept();
}

void Form1::timer1_tick() {
    if (frame2_->isHidden() && timer1_->isActive()) {
        frame2_->show();
        label3_->show();
        if (windowTitle() == QString::fromUtf8(kCaptionSearching))
            label3_->setText(QString::fromUtf8(kCaptionSearching));
    }
    label3_->setText(next_status_text(label3_->text()));
}

void Form1::set_caption(const std::string& caption) { setWindowTitle(qt_text(caption)); }

void Form1::set_timer_enabled(bool enabled) {
    if (!enabled) {
        timer1_->stop();
    } else if (!timer1_->isActive()) {
        timer1_->start();
    }
}

void Form1::hide_status_frame() { frame2_->hide(); }

void Form1::set_status_text(const std::string& text) { label3_->setText(qt_text(text)); }

void Form1::hide_status_label() { label3_->hide(); }

void Form1::yield() {
    // The finder yields after every listed entry; running the event loop that
    // often would cost more than the walk itself.
    if (since_yield_.isValid() && since_yield_.elapsed() < kYieldIntervalMs) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    since_yield_.start();
}

void Form1::kakunin() {
    if (ending_ || form2_) return;  // at most one confirmation
    form2_ = new Form2(this);
    form2_->setWindowIcon(windowIcon());
    connect(form2_, &Form2::answered, this, &Form1::answer_confirmation);
    connect(form2_, &QDialog::finished, this, [this, dialog = form2_.data()] {
        if (form2_ == dialog) form2_ = nullptr;
    });
    form2_->show_centred(this);
}

void Form1::answer_confirmation(Form2::Answer answer) {
    const QPointer<Form2> dialog = form2_;
    const auto close_dialog = [&dialog] {
        if (dialog) dialog->close();
    };
    switch (answer) {
        case Form2::Answer::Yes:
            collection_.List1.clear();
            close_dialog();
            break;
        case Form2::Answer::Cancel:
            collection_.List1.clear();
            collection_.List2.clear();
            close_dialog();
            break;
        case Form2::Answer::No:
            // Drops that arrive meanwhile wait; they are taken in after the
            // dialog has closed, so that their confirmation is a new one.
            intake_.run_exclusive([this, &close_dialog] {
                output_.save_pass();
                close_dialog();
            });
            break;
    }
}

void Form1::save_pass() {
    intake_.run_exclusive([this] { output_.save_pass(); });
}

void Form1::set_wait_cursor(bool waiting) {
    if (waiting) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void Form1::show_in_use(const std::string& path) {
    (void)path;  // the message names no file
    if (ending_) return;
    modals_.message(this, {kInUseText, kInUseTitle, true});
}

void Form1::show_failure(const OutputFailure& failure) {
    if (ending_) return;
    modals_.message(this, {failure.message(), failure.title(), false});
}

void Form1::show_done(const OutputDone& done) {
    if (ending_) return;
    modals_.message(this, {done.message(), kDoneTitle, false});
}

void Form1::end_program() { exit_sequence(); }

QWidget* Form1::options_parent() { return form3_ ? static_cast<QWidget*>(form3_.data()) : this; }

std::optional<std::string> Form1::get_save_file_name(const SaveFileRequest& request) {
    return modals_.save_file_name(options_parent(), request);
}

void Form1::show_message(const std::string& text, const std::string& title) {
    if (ending_) return;
    modals_.message(options_parent(), {text, title, false});
}

std::string Form1::desktop_folder() { return cut_at_nul(environment_.desktop_folder()); }

void Form1::form_created(OptionsForm& form) {
    if (destroying_) return;
    form3_ = new Form3(options_, form, this);
    form3_->setWindowIcon(windowIcon());
}

void Form1::form_destroyed() {
    if (!form3_) return;
    Form3* window = form3_.data();
    form3_ = nullptr;
    window->detach();
    // This can run inside the window's own button handler.
    window->deleteLater();
}

}  // namespace korimba
