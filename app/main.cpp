// korimba: the desktop program. Files and folders dropped on its small window,
// or handed over on the command line, become an M3U playlist or an HTML list.
//
// Files of app/:
//   main.cpp            the program: single instance, the main window, the event loop
//   MainWindow          the main window: drives the core's Session and is its view
//   AddFilesDialog      the question "ファイルを追加しますか？"
//   OptionsDialog       the options dialog's window over the core's OptionsModel
//   AboutBox            the about box
//   Modals, QtModals    message boxes and the save-file dialog, answerable by tests
//   QtClipboard         the system clipboard for the output step
//   SingleInstance      one running instance per user; later starts hand over
//   DroppedFiles        which dropped data is a list of files
//   StatusAnimation     the four states of the status label
//   Twips, Placement    window geometry; where the windows open
//   ButtonKeys          Enter and Space on the focused button, no default button
//   Activation          windows that open take the keyboard, or ask for attention
//   QtTranslations      Qt's own dialogs in Japanese
//   ApplicationSetup    names, icon, face and translations, as the program and its tests share them
//   Fonts, AppIcon      the Gothic face and the icon

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ApplicationSetup.h"
#include "app/MainWindow.h"
#include "app/QtClipboard.h"
#include "app/QtModals.h"
#include "app/SingleInstance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    korimba::set_up_application();

    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string cwd = QFile::encodeName(QDir::currentPath()).toStdString();

    korimba::QtModals modals;
    korimba::SingleInstance instance(korimba::SingleInstance::default_folder());
    const korimba::SingleInstance::Role role = instance.start(args, cwd);
    const korimba::StartOutcome outcome = korimba::start_outcome(role, instance.error(), args.size());
    if (!outcome.warning.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(outcome.warning));
    if (outcome.message) modals.message(nullptr, *outcome.message);
    if (!outcome.open_window) return outcome.exit_status;

    korimba::QtClipboard clipboard;
    korimba::MainWindow window(modals, korimba::SessionEnvironment::system(clipboard));
    QObject::connect(&window, &korimba::MainWindow::program_ended, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &korimba::SingleInstance::received, &window, &korimba::MainWindow::take_forwarded);

    window.startup(args, cwd);
    if (window.ended()) return 0;  // the automatic quit after a command-line output
    window.show_centred();
    return app.exec();
}
