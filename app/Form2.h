#pragma once
// The add-files confirmation: asks whether to add more files before the list
// is written. Modeless and always on top; it only reports the answer, and the
// main window acts on its lists.

#include <QDialog>

class QLabel;
class QPushButton;

namespace korimba {

class Form2 : public QDialog {
    Q_OBJECT
public:
    enum class Answer { Yes, No, Cancel };

    explicit Form2(QWidget* parent = nullptr);

    /// Shows the dialog centred on the screen of `over` (or the primary screen).
    void show_centred(const QWidget* over);

signals:
    /// A button was pressed; the receiver acts, then closes the dialog.
    void answered(korimba::Form2::Answer answer);

private:
    QLabel* label1_;
    QPushButton* cmdyes_;
    QPushButton* cmdno_;
    QPushButton* cmdccl_;
};

}  // namespace korimba
