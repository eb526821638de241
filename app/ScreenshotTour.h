#pragma once
// A test hook: when KORIMBA_SCREENSHOT_DIR names a folder, the program walks
// through its windows once after it has been shown (the main window, the
// menu, the status animation, the confirmation, the options dialog, the about
// box), saves a picture of each as the X server shows it, and ends. The
// end-to-end tests use it to look at the real windows under Xvfb.

#include <QDir>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace korimba {

class Form1;

class ScreenshotTour : public QObject {
    Q_OBJECT
public:
    /// A tour of `form1`'s windows into `folder`.
    ScreenshotTour(Form1& form1, QString folder);

    /// The tour that KORIMBA_SCREENSHOT_DIR asks for, or null.
    static std::unique_ptr<ScreenshotTour> from_environment(Form1& form1);

    /// Starts the tour from the event loop.
    void start();

private:
    void next();
    void after(int ms, std::function<void()> step);
    void save(QWidget* window, const QString& name);

    Form1& form1_;
    QDir folder_;
    std::vector<std::function<void()>> steps_;
    std::size_t position_ = 0;
};

}  // namespace korimba
