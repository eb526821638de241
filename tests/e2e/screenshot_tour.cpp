// korimba_screenshot_tour FOLDER EXISTING_FILE: the program's windows as
// korimba builds them, walked through once and photographed into FOLDER,
// then the end. The save-file dialog is asked to replace EXISTING_FILE, a
// file on the desktop.

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "app/ApplicationSetup.h"
#include "app/MainWindow.h"
#include "app/QtClipboard.h"
#include "app/QtModals.h"
#include "tests/e2e/ScreenshotTour.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: korimba_screenshot_tour FOLDER EXISTING_FILE\n");
        return 2;
    }
    korimba::set_up_application();  // as korimba does
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    korimba::QtModals modals;
    korimba::QtClipboard clipboard;
    korimba::MainWindow window(modals, korimba::SessionEnvironment::system(clipboard));
    QObject::connect(&window, &korimba::MainWindow::program_ended, &app, [] { QCoreApplication::exit(0); });
    window.startup({}, QDir::currentPath().toStdString());
    window.show_centred();
    korimba::ScreenshotTour tour(window, folder, QString::fromLocal8Bit(argv[2]));
    tour.start();
    return app.exec();
}
