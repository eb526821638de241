/*
 * Builds the whole about box in its constructor, placing each control at coordinates in twips
 * scaled by the parent's logical DPI. Once the controls stand, the width is fitted to the version
 * text and the keyboard behaviour is set, which has to come after the OK button exists. From then
 * on the dialog runs by itself until it is closed.
 */
#include "app/AboutBox.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/AppIcon.h"
#include "app/ButtonKeys.h"
#include "app/FixedSize.h"
#include "app/Fonts.h"
#include "app/Twips.h"
#include "core/collection/MediaTypes.h"

#ifndef KORIMBA_AUTHOR
// Used only when the build defines no author; the credit line decodes it as UTF-8.
#define KORIMBA_AUTHOR "The Korimba developers"
#endif

namespace korimba {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("Korimba - バージョン情報"));
    setModal(false);
    // Closing deletes the object, so it must be created with new, and a pointer kept elsewhere has
    // to be cleared.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(gothic_font(9));
    const qreal dpi = logical_dpi(parent);
    setFixedSize(twips_rect(0, 0, 5025, 1875, dpi).size());
    keep_fixed_size(this);

    auto* types_frame = new QGroupBox(QStringLiteral("対応ﾌｧｲﾙ一覧"), this);
    types_frame->setObjectName(QStringLiteral("typesFrame"));
    types_frame->setGeometry(twips_rect(120, 120, 1455, 1695, dpi));

    types_list_ = new QListWidget(types_frame);
    types_list_->setObjectName(QStringLiteral("typesList"));
    types_list_->setGeometry(twips_rect_in(types_frame, 120, 240, 1215, 1320, dpi));
    // The core gives the patterns in the list's sorted order.
    for (const auto& pattern : about_box_patterns()) types_list_->addItem(QString::fromStdString(pattern));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    const int icon_size = twips_to_pixels(480, dpi);  // 32 pixels at 96 DPI
    icon->setPixmap(app_icon().pixmap(icon_size, icon_size));
    // Only the corner comes from twips_rect; the size reuses icon_size, so the label matches the
    // size the pixmap was asked for.
    icon->setGeometry(QRect(twips_rect(1680, 180, 0, 0, dpi).topLeft(), QSize(icon_size, icon_size)));

    const auto make_label = [this, dpi](const char* name, const QString& text, QRect place) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(place);
        return label;
    };
    make_label("productLabel", QStringLiteral("Korimba"), twips_rect(2400, 120, 1455, 255, dpi));
    QLabel* version = make_label("versionLabel", QStringLiteral("Version " KORIMBA_VERSION), twips_rect(3960, 120, 1095, 255, dpi));
    make_label("creditLabel", QStringLiteral("© ") + QString::fromUtf8(KORIMBA_AUTHOR),
               twips_rect(2520, 480, 2415, 255, dpi));

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("rule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Dark);  // the button-shadow colour
    // Runs from 1680 to 4920 twips, a width of 3240: 216 pixels at 96 DPI, and 1 pixel high.
    rule->setGeometry(twips_rect(1680, 1320, 4920 - 1680, 15, dpi));

    ok_button_ = new QPushButton(QStringLiteral("OK"), this);
    ok_button_->setObjectName(QStringLiteral("okButton"));
    ok_button_->setGeometry(twips_rect(3840, 1440, 1095, 375, dpi));
    // Enter, through the key filter's click(), arrives here by the same signal as the mouse.
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::close);

    // The version ends at the box's edge; in a face wider than the design's,
    // the box grows by what the text needs.
    setFixedWidth(qMax(width(), version->x() + version->sizeHint().width()));

    press_focused_button_on_enter(this);
    // OK comes first in the tab order and has the focus.
    setTabOrder(ok_button_, types_list_);
    // Set before the box is shown; when the button receives the focus, the filter installed above
    // marks it as the default.
    ok_button_->setFocus(Qt::OtherFocusReason);
}

}  // namespace korimba
