#pragma once
// A test tool: walks through the program's windows once after the main
// window has been shown (the main window, the menu, the status animation, the
// question, the options dialog, the about box), saves a picture of each as the
// X server shows it, and ends. The end-to-end tests use it to look at the real
// windows under Xvfb.

#include <QDir>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace korimba {

class MainWindow;

class ScreenshotTour : public QObject {
    Q_OBJECT
public:
    /// A tour of `window`'s windows into `folder`.
    ScreenshotTour(MainWindow& window, QString folder);

    /// Starts the tour from the event loop.
    void start();

private:
    void next();
    void after(int ms, std::function<void()> step);
    void save(QWidget* window, const QString& name);

    MainWindow& window_;
    QDir folder_;
    std::vector<std::function<void()>> steps_;
    std::size_t position_ = 0;
};

}  // namespace korimba
