#pragma once
// The main window: a tiny, always-on-top window that takes dropped files and
// folders, its right-click menu, the status animation, and the startup and
// exit sequences. It drives the session and is its view: the session decides,
// the window only shows.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/AboutBox.h"
#include "app/AddFilesDialog.h"
#include "app/OptionsDialog.h"
#include "app/SingleInstance.h"
#include "core/session/Session.h"
#include "core/session/SessionView.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;

namespace korimba {

class Modals;

class MainWindow : public QWidget, public SessionView {
    Q_OBJECT
public:
    /// The events run at most this often during a search.
    static constexpr int kQuickSearchMs = 10;      ///< a search that ends this soon is waited for plainly
    static constexpr int kCollectIntervalMs = 100;  ///< how often found files join the list during a search

    /// `modals` and the environment's clipboard must outlive the window.
    MainWindow(Modals& modals, SessionEnvironment environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The startup sequence after the single-instance test: topmost, the
    /// session's start (threshold, desktop, options, settings), then the
    /// command line.
    void startup(const std::vector<std::string>& args, const std::string& cwd);
    /// Shows the window centred on the screen.
    void show_centred();
    /// True once the exit sequence has run.
    bool ended() const { return ending_; }

    /// Where a main window opens on the primary screen (centred; its frame
    /// unknown before it exists): a later start's messages keep clear of it.
    static QRect opening_rect();

    /// Arguments handed over by a later start, taken in as its command line;
    /// `reply` hears whether they were taken in. A start without arguments
    /// brings the window back: restored when minimised, and raised.
    void take_forwarded(const QList<QByteArray>& args, const QByteArray& cwd, const HandOverReply& reply = {});

    /// Closes the question, the options dialog, the about box and this
    /// window, in that order, and ends the program; runs once.
    void exit_sequence();

    /// The menu items.
    void set_always_on_top(bool on);
    void open_options();
    void open_about_box();

    /// The frame rectangles that a window `opening` keeps clear of, the most
    /// important first: this window's, the question's (where it will open,
    /// when it is not open), then those of the options dialog and the about
    /// box that are shown.
    QList<QRect> windows_to_keep_clear(const QWidget* opening = nullptr) const;

    /// True while the window is placed above all others.
    bool topmost() const { return topmost_; }

    Session& session() { return session_; }                         ///< the one flow
    AddFilesDialog* add_files_dialog() const { return question_; }  ///< the open question, or null
    OptionsDialog* options_dialog() const { return options_; }      ///< the shown options dialog, or null
    AboutBox* about_box() const { return about_; }                  ///< the open about box, or null
    QMenu* popup_menu() const { return popup_menu_; }               ///< the right-click menu

    // The session's view.
    void show_caption(const std::string& caption) override;
    void show_status(StatusDisplay status) override;
    void ask_add_files() override;
    void close_add_files() override;
    void tell(const Notice& notice) override;
    std::optional<std::string> choose_file(const SaveFileRequest& request) override;
    void quit() override;
    void wait_for_search(RunningSearch& search) override;
    void let_events_run(const SearchProgress& progress) override;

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
    /// Restores a minimised window and raises it, with its question above.
    void bring_back();
    void build_controls();
    void build_menu();
    void animate_status();
    void follow_options_model();
    QWidget* options_parent();
    void place_beside(QWidget* window) const;

    Modals& modals_;
    Session session_;

    QGroupBox* drop_frame_ = nullptr;
    QGroupBox* status_frame_ = nullptr;
    QLabel* status_label_ = nullptr;
    QTimer* status_timer_ = nullptr;
    QMenu* popup_menu_ = nullptr;
    QAction* always_on_top_action_ = nullptr;

    QPointer<AddFilesDialog> question_;
    QPointer<OptionsDialog> options_;
    QPointer<AboutBox> about_;

    bool topmost_ = true;
    bool ending_ = false;
    bool destroying_ = false;
};

}  // namespace korimba
