#include "app/Form2.h"

#include <QLabel>
#include <QPushButton>

#include "app/Fonts.h"
#include "app/Placement.h"
#include "app/Twips.h"

namespace korimba {

Form2::Form2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ファイル追加確認"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(gothic_font(9));
    const qreal dpi = logical_dpi(parent);
    setFixedSize(twips_rect(0, 0, 3720, 930, dpi).size());

    label1_ = new QLabel(QStringLiteral("ファイルを追加しますか？"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(twips_rect(840, 120, 2295, 255, dpi));

    const auto make_button = [this, dpi](const char* name, const QString& caption, int left, Answer answer) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(twips_rect(left, 480, 1095, 375, dpi));
        // No default button; a focused button takes Enter as the platform does.
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this, answer] { emit answered(answer); });
        return button;
    };
    cmdyes_ = make_button("Cmdyes", QStringLiteral("はい"), 120, Answer::Yes);
    cmdno_ = make_button("Cmdno", QStringLiteral("いいえ"), 1320, Answer::No);
    cmdccl_ = make_button("Cmdccl", QStringLiteral("キャンセル"), 2520, Answer::Cancel);

    // Left to right the buttons read はい, いいえ, キャンセル, but いいえ comes
    // first in the tab order and has the focus when the dialog opens.
    setTabOrder(cmdno_, cmdyes_);
    setTabOrder(cmdyes_, cmdccl_);
    cmdno_->setFocus(Qt::OtherFocusReason);
}

void Form2::show_centred(const QWidget* over) {
    centre_on_screen(this, over);
    show();
    cmdno_->setFocus(Qt::OtherFocusReason);
}

}  // namespace korimba
