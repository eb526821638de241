/*
 * Mirrors an OptionsForm in a window of Qt controls that holds no option state of its own. A click
 * runs a form setter or a dialog button handler; when the form then calls on_change, render()
 * copies its whole state back into the controls. The constructor builds the controls first, then
 * hooks on_change and renders once. A null form_ marks the window as detached: handlers, render()
 * and the destructor then leave both models alone.
 */
#include "app/Form3.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Fonts.h"
#include "app/Placement.h"
#include "app/Twips.h"
#include "core/settings/OptionsDialog.h"
#include "core/settings/OptionsForm.h"

namespace korimba {

Form3::Form3(OptionsDialog& dialog, OptionsForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      dialog_(&dialog),
      form_(&form) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromUtf8(kOptionsCaption));
    setModal(false);
    setFont(gothic_font(9));
    const qreal dpi = logical_dpi(parent);
    // Sizes are in twips, 1440 to the inch: at 96 dpi, 4680 by 3120 comes to 312 by 208 pixels.
    setFixedSize(twips_rect(0, 0, 4680, 3120, dpi).size());

    // Positions count from the widget's parent, not the window: Check1 at 240, 240 inside Frame1
    // at 120, 120 sits at 360, 360 in the window.
    const auto place = [dpi](QWidget* widget, const char* name, int left, int top, int width, int height) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(twips_rect(left, top, width, height, dpi));
    };
    command1_ = new QPushButton(QStringLiteral("OK"), this);
    place(command1_, "Command1", 1800, 2640, 1335, 375);
    command2_ = new QPushButton(QStringLiteral("Cancel"), this);
    place(command2_, "Command2", 3240, 2640, 1335, 375);
    frame1_ = new QGroupBox(QStringLiteral("設定"), this);
    place(frame1_, "Frame1", 120, 120, 4455, 2415);
    check1_ = new QCheckBox(QStringLiteral("保存場所指定"), frame1_);
    place(check1_, "Check1", 240, 240, 2055, 375);
    text1_ = new QLineEdit(frame1_);
    place(text1_, "Text1", 120, 600, 3735, 270);
    command3_ = new QPushButton(QStringLiteral("…"), frame1_);
    place(command3_, "Command3", 3960, 600, 375, 255);
    check2_ = new QCheckBox(QStringLiteral("自動終了"), frame1_);
    place(check2_, "Check2", 240, 960, 2175, 255);
    check3_ = new QCheckBox(QStringLiteral("ファイルの追加確認をしない"), frame1_);
    place(check3_, "Check3", 240, 1320, 2775, 255);
    frame2_ = new QGroupBox(QStringLiteral("出力ファイル形式"), frame1_);
    place(frame2_, "Frame2", 120, 1680, 4215, 615);
    option1_ = new QRadioButton(QStringLiteral("ﾌﾟﾚｲﾘｽﾄ形式(*.m3u)"), frame2_);
    place(option1_, "Option1", 120, 240, 1935, 255);
    option2_ = new QRadioButton(QStringLiteral("html形式(*.htm)"), frame2_);
    place(option2_, "Option2", 2160, 240, 1815, 255);

    // The path is display only; its text comes from the form through render().
    text1_->setReadOnly(true);
    text1_->setEnabled(false);
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in another control
    // could click one of them.
    for (QPushButton* button : {command1_, command2_, command3_}) button->setAutoDefault(false);

    setTabOrder(command1_, command2_);
    setTabOrder(command2_, check1_);
    setTabOrder(check1_, text1_);
    setTabOrder(text1_, command3_);
    setTabOrder(command3_, check2_);
    setTabOrder(check2_, check3_);
    setTabOrder(check3_, option1_);
    setTabOrder(option1_, option2_);

    // A click has already changed the control; the form's setter runs the
    // reaction, and the rendering that follows shows the form's state.
    connect(check1_, &QCheckBox::clicked, this, [this](bool on) {
        if (form_ != nullptr) form_->set_Check1(on ? 1 : 0);
    });
    connect(check2_, &QCheckBox::clicked, this, [this](bool on) {
        if (form_ != nullptr) form_->set_Check2(on ? 1 : 0);
    });
    connect(check3_, &QCheckBox::clicked, this, [this](bool on) {
        if (form_ != nullptr) form_->set_Check3(on ? 1 : 0);
    });
    connect(option1_, &QRadioButton::clicked, this, [this] {
        if (form_ != nullptr) form_->select_Option1();
    });
    connect(option2_, &QRadioButton::clicked, this, [this] {
        if (form_ != nullptr) form_->select_Option2();
    });
    connect(command1_, &QPushButton::clicked, this, [this] {
        // The test of form_ also guards dialog_, which detach() leaves set.
        if (form_ != nullptr) dialog_->Command1_Click();
    });
    connect(command2_, &QPushButton::clicked, this, [this] {
        if (form_ != nullptr) dialog_->Command2_Click();
    });
    connect(command3_, &QPushButton::clicked, this, [this] {
        if (form_ != nullptr) dialog_->Command3_Click();
    });

    // The callback captures this window, so it must be cleared before the window dies while the
    // form lives on.
    form_->on_change = [this] { render(); };
    // on_change reports only later changes, so the starting state has to be drawn here.
    render();
}

Form3::~Form3() {
    // After detach() form_ is null and the form, perhaps destroyed, is not written to.
    if (form_ != nullptr) form_->on_change = nullptr;
}

void Form3::detach() {
    // The form may already be gone, so it is not touched here.
    form_ = nullptr;
    hide();
}

void Form3::render() {
    if (form_ == nullptr) return;
    const OptionsForm& form = *form_;
    const auto tick = [](QCheckBox* box, int value) {
        const QSignalBlocker blocker(box);
        // Any nonzero value shows as ticked. The click handlers listen to clicked, which
        // setChecked does not emit, so rendering never calls the setters back.
        box->setChecked(value != 0);
    };
    tick(check1_, form.Check1());
    tick(check2_, form.Check2());
    tick(check3_, form.Check3());
    check3_->setEnabled(form.Check3_enabled());
    {
        // A new form has neither option selected, which an exclusive pair
        // cannot show; the pair is made exclusive again once both are set.
        const QSignalBlocker block1(option1_);
        const QSignalBlocker block2(option2_);
        option1_->setAutoExclusive(false);
        option2_->setAutoExclusive(false);
        option1_->setChecked(form.Option1());
        option2_->setChecked(form.Option2());
        option1_->setAutoExclusive(true);
        option2_->setAutoExclusive(true);
    }
    // The form holds the path as bytes in the file system's encoding, so it is decoded as a file
    // name.
    text1_->setText(QFile::decodeName(QByteArray::fromStdString(form.Text1())));
    text1_->setEnabled(form.Text1_enabled());
    QPalette palette = text1_->palette();
    const QPalette& system = QGuiApplication::palette();
    const QColor background = form.Text1_colour() == PathFieldColour::WindowBackground
                                  ? system.color(QPalette::Active, QPalette::Base)
                                  : system.color(QPalette::Active, QPalette::Button);
    // All three groups get the colour, since the field may be disabled or its window inactive and
    // would otherwise be drawn with another Base.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    text1_->setPalette(palette);
    command3_->setEnabled(form.Command3_enabled());

    // Acts only when the form and the window disagree, so a render while the window is open does
    // not take the focus back to OK.
    if (form.visible() && !isVisible()) {
        // Centred on the first showing only; later ones do not centre it again.
        if (!placed_) {
            centre_on_screen(this, parentWidget());
            placed_ = true;
        }
        show();
        raise();
        activateWindow();
        command1_->setFocus(Qt::OtherFocusReason);
    } else if (!form.visible() && isVisible()) {
        hide();
    }
}

void Form3::reject() {
    if (form_ != nullptr) {
        // The window does not hide itself here; that is left to render() or detach(), so it stays
        // in step with the form.
        dialog_->Command2_Click();
    } else {
        QDialog::reject();
    }
}

}  // namespace korimba
