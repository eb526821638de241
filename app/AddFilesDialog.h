#pragma once
// The add-files question: asks whether to add more files before the list
// is written. Modeless and always on top; it only reports the answer, and the
// main window acts on its lists.

#include <QDialog>

#include "core/session/Session.h"

class QLabel;
class QPushButton;

namespace korimba {

class AddFilesDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddFilesDialog(QWidget* parent = nullptr);

    /// The client area's size at the logical DPI `dpi`.
    static QSize client_size(qreal dpi);

    /// Shows the dialog centred on the screen of `over` (or the primary
    /// screen), with "いいえ" focused, and takes the keyboard.
    void show_centred(const QWidget* over);
    /// Raises the open dialog again and takes the keyboard.
    void bring_forward();
    /// Closes the dialog once its answer has been acted on, or the program ends.
    void dismiss();
    /// Esc and the window system's close requests do nothing: the dialog has
    /// no close box, and Esc is none of its answers (as on Windows, where a
    /// dialog without one ignores Esc).
    void reject() override;

signals:
    /// A button was pressed; the receiver acts, then closes the dialog.
    void answered(korimba::AddFilesAnswer answer);

private:
    QLabel* question_label_;
    QPushButton* yes_button_;
    QPushButton* no_button_;
    QPushButton* cancel_button_;
    bool dismissing_ = false;
};

}  // namespace korimba
