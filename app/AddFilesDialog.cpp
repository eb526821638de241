#include "app/AddFilesDialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/Activation.h"
#include "app/ButtonKeys.h"
#include "app/FixedSize.h"
#include "app/Fonts.h"
#include "app/Placement.h"
#include "app/Twips.h"

namespace korimba {

AddFilesDialog::AddFilesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("addFilesDialog"));
    setWindowTitle(QStringLiteral("ファイル追加確認"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(gothic_font(9));
    const qreal dpi = logical_dpi(parent);
    setFixedSize(client_size(dpi));
    keep_fixed_size(this);

    question_label_ = new QLabel(QStringLiteral("ファイルを追加しますか？"), this);
    question_label_->setObjectName(QStringLiteral("questionLabel"));
    question_label_->setGeometry(twips_rect(840, 120, 2295, 255, dpi));

    const auto make_button = [this, dpi](const char* name, const QString& caption, int left, AddFilesAnswer answer) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(twips_rect(left, 480, 1095, 375, dpi));
        connect(button, &QPushButton::clicked, this, [this, answer] { emit answered(answer); });
        return button;
    };
    yes_button_ = make_button("yesButton", QStringLiteral("はい"), 120, AddFilesAnswer::Yes);
    no_button_ = make_button("noButton", QStringLiteral("いいえ"), 1320, AddFilesAnswer::No);
    cancel_button_ = make_button("cancelButton", QStringLiteral("キャンセル"), 2520, AddFilesAnswer::Cancel);

    // None of the buttons is the default; Enter and Space press the focused one.
    press_focused_button_on_enter(this);
    // Left to right the buttons read はい, いいえ, キャンセル, but いいえ comes
    // first in the tab order and has the focus when the dialog opens.
    setTabOrder(no_button_, yes_button_);
    setTabOrder(yes_button_, cancel_button_);
    no_button_->setFocus(Qt::OtherFocusReason);
}

QSize AddFilesDialog::client_size(qreal dpi) { return twips_rect(0, 0, 3720, 930, dpi).size(); }

void AddFilesDialog::show_centred(const QWidget* over) {
    centre_on_screen(this, over);
    show();
    no_button_->setFocus(Qt::OtherFocusReason);
    activate_or_alert(this);
}

void AddFilesDialog::bring_forward() { activate_or_alert(this); }

void AddFilesDialog::dismiss() {
    dismissing_ = true;
    close();
}

void AddFilesDialog::reject() {
    // Closing it otherwise would leave a collection the user thinks is gone,
    // to be written with the next drop.
    if (dismissing_) QDialog::reject();
}

}  // namespace korimba
