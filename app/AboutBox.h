#pragma once
// The about box: the product, its version, a credit line, the icon and the
// supported file types. Modeless; closing destroys it.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace korimba {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

private:
    QListWidget* types_list_;
    QPushButton* ok_button_;
};

}  // namespace korimba
