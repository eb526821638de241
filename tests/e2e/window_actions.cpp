// korimba_window_actions FOLDER: the program's windows as korimba builds
// them, with FOLDER on the command line (the question opens), the options
// dialog and the about box. Each window is asked to maximise, then to
// minimise, as the title bar's buttons ask Qt, and then to close, as the
// close button and the compositor do. The program must live through all of
// it with every window at its size and the collection kept, and then write
// it from the question's "いいえ". Ends 0 when all was well, 1 otherwise.

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ApplicationSetup.h"
#include "app/MainWindow.h"
#include "app/QtClipboard.h"
#include "app/Modals.h"

namespace {

int failures = 0;

// Message boxes would wait for a click that nobody makes: their texts go to stderr.
class TextModals final : public korimba::Modals {
public:
    std::vector<std::string> texts;
    void message(QWidget*, const korimba::MessageRequest& request) override {
        texts.push_back(request.text);
        std::fprintf(stderr, "window actions: told: %s\n", request.text.c_str());
    }
    std::optional<std::string> save_file_name(QWidget*, const korimba::SaveFileRequest&) override { return std::nullopt; }
};

void check(bool ok, const QString& what) {
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "window actions: FAIL: %s\n", qPrintable(what));
}

// Steps run one after another, each after the compositor had time to answer.
class Steps {
public:
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void run(std::size_t i = 0) {
        if (i == steps_.size()) return;
        steps_[i]();
        QTimer::singleShot(700, [this, i] { run(i + 1); });
    }

private:
    std::vector<std::function<void()>> steps_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korimba_window_actions FOLDER\n");
        return 2;
    }
    korimba::set_up_application();
    TextModals modals;
    korimba::QtClipboard clipboard;
    korimba::MainWindow window(modals, korimba::SessionEnvironment::system(clipboard));
    QObject::connect(&window, &korimba::MainWindow::program_ended, &app, [] { QCoreApplication::exit(failures == 0 ? 0 : 1); });
    window.startup({argv[1]}, QDir::currentPath().toStdString());
    window.show_centred();
    window.open_options();
    window.open_about_box();

    const std::size_t collected = window.session().candidates().size();
    check(collected > 0, QStringLiteral("the command line collected nothing"));
    struct Shown {
        const char* name;
        QPointer<QWidget> widget;
        QSize size;
    };
    std::vector<Shown> windows = {{"main window", &window, window.size()},
                                  {"question", window.add_files_dialog(), {}},
                                  {"options dialog", window.options_dialog(), {}},
                                  {"about box", window.about_box(), {}}};
    for (Shown& w : windows) {
        check(!w.widget.isNull(), QStringLiteral("the %1 did not open").arg(QString::fromLatin1(w.name)));
        if (w.widget) w.size = w.widget->size();
    }

    Steps steps;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
            steps.add([&windows, i, state] {
                if (windows[i].widget) windows[i].widget->windowHandle()->setWindowStates(state);
            });
            steps.add([&windows, i, state] {
                const Shown& w = windows[i];
                const QString what = QStringLiteral("the %1 after %2").arg(QString::fromLatin1(w.name),
                                                                           state == Qt::WindowMaximized ? "maximise" : "minimise");
                if (!w.widget) return check(false, what + QStringLiteral(": gone"));
                check(w.widget->size() == w.size, what + QStringLiteral(": %1x%2, not %3x%4")
                                                             .arg(w.widget->width()).arg(w.widget->height())
                                                             .arg(w.size.width()).arg(w.size.height()));
                check(!(w.widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)),
                      what + QStringLiteral(": still maximised"));
            });
        }
    }
    // Closing: the question has no close box and stays, with the collection;
    // the options dialog and the about box close.
    steps.add([&windows] {
        for (std::size_t i = 1; i < windows.size(); ++i)
            if (windows[i].widget) windows[i].widget->windowHandle()->close();
    });
    steps.add([&] {
        check(window.add_files_dialog() != nullptr && window.add_files_dialog()->isVisible(),
              QStringLiteral("a close request closed the question"));
        check(window.session().candidates().size() == collected, QStringLiteral("the collection changed"));
        check(window.options_dialog() == nullptr || !window.options_dialog()->isVisible(),
              QStringLiteral("the options dialog did not close"));
        check(window.about_box() == nullptr || !window.about_box()->isVisible(), QStringLiteral("the about box did not close"));
        // The program still works: いいえ writes the collection.
        if (auto* question = window.add_files_dialog())
            if (auto* no = question->findChild<QPushButton*>(QStringLiteral("noButton"))) no->click();
    });
    // The main window's close box ends the program.
    steps.add([&] {
        check(modals.texts.size() == 1 && modals.texts[0].rfind("作ってやったぞ", 0) == 0,
              QStringLiteral("いいえ did not write"));
        window.windowHandle()->close();
    });
    steps.run();
    return app.exec();
}
