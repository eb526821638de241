/*
 * Builds the options window in code and keeps it a plain picture of the options model. Data runs
 * in a circle: a click goes to the model or the session, and render() copies the resulting state
 * back into the controls, the path field's colour and the window's visibility. The constructor
 * creates, places and wires the controls before its first render(). The model pointer doubles as
 * the on switch: once detach() clears it, clicks and render() do nothing.
 */
#include "app/OptionsDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Activation.h"
#include "app/ButtonKeys.h"
#include "app/FixedSize.h"
#include "app/Fonts.h"
#include "app/Twips.h"
#include "core/session/UserTexts.h"
#include "core/session/Session.h"
#include "core/settings/OptionsModel.h"

namespace korimba {

// CustomizeWindowHint drops the default title bar buttons, so only the title is asked for.
OptionsDialog::OptionsDialog(Session& session, Placer placer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      session_(&session),
      model_(&session.options()),
      place_(std::move(placer)) {
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QString::fromUtf8(kOptionsCaption));
    setModal(false);
    setFont(gothic_font(9));
    const qreal dpi = logical_dpi(parent);
    // A twip is 1/1440 inch: at 96 dpi, 4680 by 3120 twips come to 312 by 208 pixels.
    setFixedSize(twips_rect(0, 0, 4680, 3120, dpi).size());
    keep_fixed_size(this);

    // The coordinates count from the widget's parent, a group box or the dialog itself, so a
    // control must have its final parent before it is placed.
    const auto place = [dpi](QWidget* widget, const char* name, int left, int top, int width, int height) {
        widget->setObjectName(QString::fromLatin1(name));
        const auto* frame = qobject_cast<const QGroupBox*>(widget->parentWidget());
        widget->setGeometry(frame != nullptr ? twips_rect_in(frame, left, top, width, height, dpi)
                                             : twips_rect(left, top, width, height, dpi));
    };
    ok_button_ = new QPushButton(QStringLiteral("OK"), this);
    place(ok_button_, "okButton", 1800, 2640, 1335, 375);
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel_button_, "cancelButton", 3240, 2640, 1335, 375);
    settings_frame_ = new QGroupBox(QStringLiteral("設定"), this);
    place(settings_frame_, "settingsFrame", 120, 120, 4455, 2415);
    save_place_box_ = new QCheckBox(QStringLiteral("保存場所指定"), settings_frame_);
    place(save_place_box_, "savePlaceCheckBox", 240, 240, 2055, 375);
    path_field_ = new QLineEdit(settings_frame_);
    place(path_field_, "pathField", 120, 600, 3735, 270);
    browse_button_ = new QPushButton(QStringLiteral("…"), settings_frame_);
    place(browse_button_, "browseButton", 3960, 600, 375, 255);
    quit_box_ = new QCheckBox(QStringLiteral("自動終了"), settings_frame_);
    place(quit_box_, "quitAfterOutputCheckBox", 240, 960, 2175, 255);
    skip_box_ = new QCheckBox(QStringLiteral("ファイルの追加確認をしない"), settings_frame_);
    place(skip_box_, "skipQuestionCheckBox", 240, 1320, 2775, 255);
    format_frame_ = new QGroupBox(QStringLiteral("出力ファイル形式"), settings_frame_);
    place(format_frame_, "formatFrame", 120, 1680, 4215, 615);
    playlist_option_ = new QRadioButton(QStringLiteral("ﾌﾟﾚｲﾘｽﾄ形式(*.m3u)"), format_frame_);
    place(playlist_option_, "playlistRadioButton", 120, 240, 1935, 255);
    html_option_ = new QRadioButton(QStringLiteral("html形式(*.htm)"), format_frame_);
    place(html_option_, "htmlRadioButton", 2160, 240, 1815, 255);

    // The path field never takes input.
    path_field_->setReadOnly(true);
    path_field_->setEnabled(false);
    press_focused_button_on_enter(this);

    // Each call puts its second widget right after its first, so the calls form one chain and must
    // stay in this order.
    setTabOrder(ok_button_, cancel_button_);
    setTabOrder(cancel_button_, save_place_box_);
    setTabOrder(save_place_box_, path_field_);
    setTabOrder(path_field_, browse_button_);
    setTabOrder(browse_button_, quit_box_);
    setTabOrder(quit_box_, skip_box_);
    setTabOrder(skip_box_, playlist_option_);
    setTabOrder(playlist_option_, html_option_);

    // A click has already changed the control; the model runs the reaction,
    // and the rendering that follows shows the model's state.
    const auto forward = [this](auto* control, auto signal, auto act) {
        // The clicked signal comes from a click and not from setChecked(), so render() cannot set
        // off a reaction here.
        connect(control, signal, this, [this, act](auto... args) {
            // Tested at the click, not when connecting, because detach() can clear the model in
            // between.
            if (model_ != nullptr) act(*model_, args...);
        });
    };
    const auto to_session = [this](QPushButton* button, void (Session::*act)()) {
        connect(button, &QPushButton::clicked, this, [this, act] {
            // detach() leaves session_ set, so the model pointer guards the session's actions too.
            if (model_ != nullptr) (session_->*act)();
        });
    };
    forward(save_place_box_, &QCheckBox::clicked, [](OptionsModel& m, bool on) { m.set_save_to_chosen_place(on); });
    forward(quit_box_, &QCheckBox::clicked, [](OptionsModel& m, bool on) { m.set_quit_after_output(on); });
    forward(skip_box_, &QCheckBox::clicked, [](OptionsModel& m, bool on) { m.set_skip_add_question(on); });
    // The flag is ignored: clicking a radio button selects it, even when it was already selected.
    forward(playlist_option_, &QRadioButton::clicked,
            [](OptionsModel& m, bool) { m.select_format(OutputFormat::Playlist); });
    forward(html_option_, &QRadioButton::clicked, [](OptionsModel& m, bool) { m.select_format(OutputFormat::HtmlList); });
    forward(cancel_button_, &QPushButton::clicked, [](OptionsModel& m, bool) { m.cancel(); });
    to_session(ok_button_, &Session::accept_options);
    to_session(browse_button_, &Session::browse_for_output);

    // Must come last: it touches the controls made above and, when the model is already shown,
    // opens the window from within the constructor.
    render();
}

// The model is cleared before hiding, so nothing that hiding sets off can reach it. The window is
// only hidden, not deleted.
void OptionsDialog::detach() {
    model_ = nullptr;
    hide();
}

void OptionsDialog::render() {
    if (model_ == nullptr) return;
    const OptionsModel& model = *model_;
    const auto tick = [](QCheckBox* box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    tick(save_place_box_, model.save_to_chosen_place());
    tick(quit_box_, model.quit_after_output());
    tick(skip_box_, model.skip_add_question());
    skip_box_->setEnabled(model.skip_add_question_enabled());
    {
        // A new dialog has neither format selected, which an exclusive pair
        // cannot show; the pair is made exclusive again once both are set.
        const QSignalBlocker block_playlist(playlist_option_);
        const QSignalBlocker block_html(html_option_);
        playlist_option_->setAutoExclusive(false);
        html_option_->setAutoExclusive(false);
        playlist_option_->setChecked(model.format() == OutputFormat::Playlist);
        html_option_->setChecked(model.format() == OutputFormat::HtmlList);
        playlist_option_->setAutoExclusive(true);
        html_option_->setAutoExclusive(true);
    }
    // The model holds the path as bytes in the file system's encoding, hence decodeName().
    path_field_->setText(QFile::decodeName(QByteArray::fromStdString(model.path_text())));
    QPalette palette = path_field_->palette();
    const QPalette& system = QGuiApplication::palette();
    const QColor background = model.path_field_colour() == PathFieldColour::WindowBackground
                                  ? system.color(QPalette::Active, QPalette::Base)
                                  : system.color(QPalette::Active, QPalette::Button);
    // The field is disabled and so painted from the Disabled group; setting Active alone would
    // leave the chosen colour unseen.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    path_field_->setPalette(palette);
    browse_button_->setEnabled(model.browse_enabled());

    // Acts only when the model and the window disagree, so rendering an open dialog again does not
    // take the focus or move it.
    if (model.shown() && !isVisible()) {
        // Placed once, before the first show; a later showing of the same window keeps the
        // position it had. An empty placer leaves the place to Qt.
        if (!placed_) {
            if (place_) place_(this);
            placed_ = true;
        }
        show();
        activate_or_alert(this);
        ok_button_->setFocus(Qt::OtherFocusReason);
    } else if (!model.shown() && isVisible()) {
        hide();
    }
}

// With a model, this only cancels there; the window goes when render() finds the model no longer
// shown, or through detach(). After detach() the base class closes it.
void OptionsDialog::reject() {
    if (model_ != nullptr) {
        model_->cancel();
    } else {
        QDialog::reject();
    }
}

}  // namespace korimba
