#pragma once
// The about box: the product, its version, a credit line, the icon and the
// supported file types. Modeless; closing destroys it.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace korimba {

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

private:
    QListWidget* list1_;
    QPushButton* cmd_ok_;
};

}  // namespace korimba
