#pragma once
// A test tool: walks through the program's windows once after the main
// window has been shown (the main window, the menu, the status animation, the
// question, the options dialog with its save-file dialog and overwrite prompt,
// the about box, every kind of message box), saves a picture of each as the X
// server shows it, and ends. The end-to-end tests use it to look at the real
// windows under Xvfb and a window manager.
//
// Pictures: NAME.png holds a window's client area; NAME-framed.png the same
// window with the window manager's frame and title; screen-NAME.png the
// whole screen, to see which window covers which.

#include <QDir>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "core/session/Notice.h"

class QWidget;

namespace korimba {

class MainWindow;

class ScreenshotTour : public QObject {
    Q_OBJECT
public:
    /// A tour of `window`'s windows into `folder`; `existing_file` names a
    /// file on the desktop that the save-file dialog is asked to replace.
    ScreenshotTour(MainWindow& window, QString folder, QString existing_file);

    /// Starts the tour from the event loop.
    void start();

private:
    void next();
    void after(int ms, std::function<void()> step);
    /// Runs `act` on the next modal window other than `over` once it is shown and painted.
    void when_modal(std::function<void(QWidget*)> act, const QWidget* over = nullptr);
    void save(QWidget* window, const QString& name);
    void save_framed(QWidget* window, const QString& name);
    void save_screen(const QString& name);
    /// Has the main window tell `notice` and photographs the message box.
    void message(const QString& name, const Notice& notice);
    // The box a later start shows when the running instance does not answer.
    void unanswered_start_message(const QString& name);

    MainWindow& window_;
    QDir folder_;
    QString existing_file_;
    std::vector<std::function<void()>> steps_;
    std::size_t position_ = 0;
};

}  // namespace korimba
