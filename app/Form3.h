#pragma once
// The options dialog's window. It shows the core's OptionsForm and renders it
// again after every change; clicks go to the form's setters and the dialog's
// buttons, which run the reactions. It never decides anything itself.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korimba {

class OptionsDialog;
class OptionsForm;

class Form3 : public QDialog {
    Q_OBJECT
public:
    /// The window of `form`, which `dialog` owns; both must outlive it.
    Form3(OptionsDialog& dialog, OptionsForm& form, QWidget* parent = nullptr);
    ~Form3() override;

    /// Brings the controls and the visibility in line with the form.
    void render();

    /// Lets go of the form: it has been destroyed, and this window follows.
    void detach();

protected:
    /// Escape and the window manager's close act as Cancel.
    void reject() override;

private:
    OptionsDialog* dialog_;
    OptionsForm* form_;
    bool placed_ = false;
    QPushButton* command1_;
    QPushButton* command2_;
    QGroupBox* frame1_;
    QCheckBox* check1_;
    QLineEdit* text1_;
    QPushButton* command3_;
    QCheckBox* check2_;
    QCheckBox* check3_;
    QGroupBox* frame2_;
    QRadioButton* option1_;
    QRadioButton* option2_;
};

}  // namespace korimba
