#pragma once
// The options dialog's window. It shows the core's OptionsModel and renders it
// again after every change; clicks go to the model, which runs the reactions,
// and the buttons to the session. It never decides anything itself. The main window makes
// one only while the model is shown.

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korimba {

class OptionsModel;
class Session;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    /// Moves the window to where it opens, before it is first shown.
    using Placer = std::function<void(QWidget* window)>;

    /// The window of the session's options model; the session must outlive it
    /// (or be let go with detach()).
    OptionsDialog(Session& session, Placer placer, QWidget* parent = nullptr);

    /// Brings the controls and the visibility in line with the model.
    void render();

    /// Lets go of the model: the dialog was closed, and this window follows.
    void detach();

protected:
    /// Escape and the window manager's close act as Cancel.
    void reject() override;

private:
    Session* session_;
    OptionsModel* model_;
    Placer place_;
    bool placed_ = false;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;
    QGroupBox* settings_frame_;
    QCheckBox* save_place_box_;
    QLineEdit* path_field_;
    QPushButton* browse_button_;
    QCheckBox* quit_box_;
    QCheckBox* skip_box_;
    QGroupBox* format_frame_;
    QRadioButton* playlist_option_;
    QRadioButton* html_option_;
};

}  // namespace korimba
