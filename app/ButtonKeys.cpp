#include "app/ButtonKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>

namespace korimba {

namespace {

// Qt lets Enter press only the default button or an auto-default one, and an
// auto-default button becomes the dialog's default as soon as it loses the
// focus (to another control, or when the dialog is no longer active). So the
// buttons are neither, and the focused one is marked default only while it
// has the focus: that draws it so at once, without waiting for a Tab.
class EnterPressesButton final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (auto* button = qobject_cast<QPushButton*>(watched))
                button->setDefault(event->type() == QEvent::FocusIn);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || modifiers != Qt::NoModifier) return false;
        if (!key->isAutoRepeat() && button->isEnabled()) button->click();
        return true;
    }
};

}  // namespace

void press_focused_button_on_enter(QWidget* dialog) {
    auto* filter = new EnterPressesButton(dialog);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(filter);
    }
}

}  // namespace korimba
