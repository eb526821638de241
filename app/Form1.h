#pragma once
// The main window: a tiny, always-on-top window that takes dropped files and
// folders, its right-click menu, the status animation, and the startup and
// exit sequences. It is the host of the intake, the output step and the
// options dialog; the decisions are theirs, the window only shows them.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/AppEnvironment.h"
#include "app/Form2.h"
#include "app/Form3.h"
#include "app/frmOptions.h"
#include "core/ProgramState.h"
#include "core/collection/Intake.h"
#include "core/output/Output.h"
#include "core/output/OutputHost.h"
#include "core/settings/OptionsDialog.h"
#include "core/settings/OptionsHost.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsProblem.h"
#include "platform/Clipboard.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;

namespace korimba {

class Modals;

class Form1 : public QWidget, public IntakeHost, public OutputHost, public OptionsHost {
    Q_OBJECT
public:
    /// The yield runs the waiting events at most this often.
    static constexpr int kYieldIntervalMs = 15;

    /// `modals` and `clipboard` must outlive the window.
    Form1(Modals& modals, platform::Clipboard& clipboard, AppEnvironment environment,
          QWidget* parent = nullptr);
    ~Form1() override;

    /// The startup sequence after the single-instance test: threshold, desktop,
    /// options dialog (hidden), topmost, settings, then the command line.
    void startup(const std::vector<std::string>& args, const std::string& cwd);
    /// Shows the window centred on the screen.
    void show_centred();
    /// True once the exit sequence has run.
    bool ended() const { return ending_; }

    /// Arguments handed over by a later start, taken in as its command line.
    void take_forwarded(const QList<QByteArray>& args, const QByteArray& cwd);

    /// Closes the confirmation, the options dialog, the about box and this
    /// window, in that order, and ends the program; runs once.
    void exit_sequence();

    /// The menu items.
    void popup_mnu_mae_click(bool checked);
    void popup_mnu_opn_click();
    void popup_mnu_help_ver_click();

    /// True while the window is placed above all others.
    bool topmost() const { return topmost_; }

    Collection& collection() { return collection_; }  ///< List1, List2, Text2, Text3, FindFile
    ProgramState& state() { return state_; }          ///< the program state
    Intake& intake() { return intake_; }              ///< the intake pipeline
    OptionsDialog& options() { return options_; }     ///< the options dialog's model
    Form2* confirmation() const { return form2_; }    ///< the open confirmation, or null
    Form3* options_window() const { return form3_; }  ///< the options dialog's window, or null
    frmOptions* about_box() const { return about_; }  ///< the open about box, or null
    QMenu* popup_menu() const { return popup_mnu_; }  ///< the right-click menu

    // The intake's and the output step's requests.
    void set_caption(const std::string& caption) override;
    void set_timer_enabled(bool enabled) override;
    void hide_status_frame() override;
    void set_status_text(const std::string& text) override;
    void yield() override;
    void kakunin() override;
    void save_pass() override;
    void hide_status_label() override;
    void set_wait_cursor(bool waiting) override;
    void show_in_use(const std::string& path) override;
    void show_failure(const OutputFailure& failure) override;
    void show_done(const OutputDone& done) override;
    void end_program() override;

    // The options dialog's requests.
    std::optional<std::string> get_save_file_name(const SaveFileRequest& request) override;
    void show_message(const std::string& text, const std::string& title) override;
    std::string desktop_folder() override;
    void form_created(OptionsForm& form) override;
    void form_destroyed() override;

signals:
    /// The exit sequence has run: the program ends.
    void program_ended();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_controls();
    void build_menu();
    void timer1_tick();
    void answer_confirmation(Form2::Answer answer);
    void place_topmost(bool on);
    void take_command_line(const std::vector<std::string>& args, const std::string& cwd);
    void tell_settings_problems(const std::vector<SettingsProblem>& problems);
    QWidget* options_parent();

    Modals& modals_;
    AppEnvironment environment_;
    ProgramState state_;
    Collection collection_;
    SettingsFile settings_;
    OptionsDialog options_;
    Output output_;
    Intake intake_;

    QGroupBox* frame1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLabel* label3_ = nullptr;
    QTimer* timer1_ = nullptr;
    QMenu* popup_mnu_ = nullptr;
    QAction* popup_mnu_mae_ = nullptr;

    QPointer<Form2> form2_;
    QPointer<Form3> form3_;
    QPointer<frmOptions> about_;

    QElapsedTimer since_yield_;
    bool topmost_ = true;
    bool ending_ = false;
    bool destroying_ = false;
};

}  // namespace korimba
