#pragma once
// Whether a window shows its texts whole: every label, button, tick box,
// option and group-box caption has the width its text needs where it can be
// seen, and what a group box holds lies inside its contents rectangle, below
// its caption and frame line.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace korimba::testing {

/// The width `widget`'s text needs, or 0 when it shows none.
inline int text_width_needed(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().isEmpty() ? 0 : label->sizeHint().width();
    if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
        // The size hint has a minimum width of its own; the text needs its
        // advance and the button's margins.
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        return push->text().isEmpty() ? 0 : push->fontMetrics().horizontalAdvance(push->text()) + margin;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty()) return 0;
        // A tick box or an option: from where the style puts the text to its end.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool tick = qobject_cast<const QCheckBox*>(button) != nullptr;
        const QRect contents = button->style()->subElementRect(
            tick ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
        return contents.left() + button->fontMetrics().horizontalAdvance(button->text());
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        if (box->title().isEmpty()) return 0;
        // From where the style puts the caption to the end of its text.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect caption = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        return caption.left() + box->fontMetrics().horizontalAdvance(box->title());
    }
    return 0;
}

/// What of `window`'s texts is cut off, one line per control; empty when
/// every text shows whole.
inline QStringList clipped_texts(const QWidget* window) {
    QStringList found;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window)) continue;
        const QWidget* parent = widget->parentWidget();
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        if (const auto* box = qobject_cast<const QGroupBox*>(parent); box != nullptr && !box->title().isEmpty()) {
            if (!box->contentsRect().contains(widget->geometry()))
                found << QStringLiteral("%1: outside the contents of %2").arg(name, box->objectName());
        }
        const int needed = text_width_needed(widget);
        if (needed == 0) continue;
        // Seen: up to its own right edge and its container's.
        const int seen = qMin(widget->width(), parent->width() - widget->x());
        if (needed > seen) found << QStringLiteral("%1: needs %2 pixels, shows %3").arg(name).arg(needed).arg(seen);
        if (widget->fontMetrics().height() > widget->height())
            found << QStringLiteral("%1: its text is taller than it").arg(name);
    }
    return found;
}

}  // namespace korimba::testing
