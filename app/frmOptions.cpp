/*
 * Builds the about box entirely in its constructor, at fixed positions given in twips and scaled
 * by one DPI value. The child widgets belong to the dialog or to its group box, so they go when it
 * does. Pressing OK closes the dialog, which also deletes it.
 */
#include "app/frmOptions.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/AppIcon.h"
#include "app/Fonts.h"
#include "app/Twips.h"
#include "core/collection/MediaTypes.h"

#ifndef KORIMBA_AUTHOR
// A build may define this itself; the value is read as UTF-8 when the credit label is made.
#define KORIMBA_AUTHOR "The Korimba developers"
#endif

namespace korimba {

frmOptions::frmOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Korimba - バージョン情報"));
    setModal(false);
    // Closing deletes the object, so it must be created with new, and a plain pointer kept to it
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(gothic_font(9));
    // Taken from the parent, since this dialog has not been shown yet; without a parent the
    // primary screen decides. The value is not read again, so the layout keeps this scale.
    const qreal dpi = logical_dpi(parent);
    setFixedSize(twips_rect(0, 0, 5025, 1875, dpi).size());

    auto* frame1 = new QGroupBox(QStringLiteral("対応ﾌｧｲﾙ一覧"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twips_rect(120, 120, 1455, 1695, dpi));

    list1_ = new QListWidget(frame1);
    list1_->setObjectName(QStringLiteral("List1"));
    // Relative to the group box, not the dialog. The top of 240 twips, 16 pixels at 96 DPI, leaves
    // room for the caption.
    list1_->setGeometry(twips_rect(120, 240, 1215, 1320, dpi));
    // The core gives the patterns in the list's sorted order.
    for (const auto& pattern : about_box_patterns()) list1_->addItem(QString::fromStdString(pattern));

    auto* picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    const int icon_size = twips_to_pixels(480, dpi);  // 32 pixels at 96 DPI
    picture1->setPixmap(app_icon().pixmap(icon_size, icon_size));
    // Only the corner comes from the twips, (112, 12) at 96 DPI; the size is the icon's own, so
    // label and pixmap are equally large.
    picture1->setGeometry(QRect(twips_rect(1680, 180, 0, 0, dpi).topLeft(), QSize(icon_size, icon_size)));

    const auto make_label = [this, dpi](const char* name, const QString& text, QRect place) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(place);
        return label;
    };
    make_label("Label1", QStringLiteral("Korimba"), twips_rect(2400, 120, 1455, 255, dpi));
    make_label("Label2", QStringLiteral("Version 1.20"), twips_rect(3960, 120, 1095, 255, dpi));
    make_label("Label3", QStringLiteral("© ") + QString::fromUtf8(KORIMBA_AUTHOR),
               twips_rect(2520, 480, 2415, 255, dpi));

    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Plain);
    line1->setForegroundRole(QPalette::Dark);  // the button-shadow colour
    // Runs from 1680 to 4920 twips; the height of 15 twips is one pixel at 96 DPI.
    line1->setGeometry(twips_rect(1680, 1320, 4920 - 1680, 15, dpi));

    cmd_ok_ = new QPushButton(QStringLiteral("OK"), this);
    cmd_ok_->setObjectName(QStringLiteral("cmdOK"));
    cmd_ok_->setGeometry(twips_rect(3840, 1440, 1095, 375, dpi));
    connect(cmd_ok_, &QPushButton::clicked, this, &QDialog::close);

    // OK comes first in the tab order and has the focus.
    setTabOrder(cmd_ok_, list1_);
    cmd_ok_->setFocus(Qt::OtherFocusReason);
}

}  // namespace korimba
