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
//   StartArguments      the program's own options: --help, --version, "--"
//   DroppedFiles        which dropped data is a list of files
//   StatusAnimation     the four states of the status label
//   Twips, Placement    window geometry; where the windows open
//   ButtonKeys          Enter and Space on the focused button, which alone is drawn as the default
//   FixedSize           fixed-size windows stay so when Wayland asks to maximise them
//   Activation          windows that open take the keyboard, or ask for attention
//   QtTranslations      Qt's own dialogs in Japanese
//   ApplicationSetup    names, icon, face and translations, as the program and its tests share them
//   Fonts, AppIcon      the Gothic face and the icon

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ApplicationSetup.h"
#include "app/DisplayChoice.h"
#include "app/MainWindow.h"
#include "app/QtClipboard.h"
#include "app/QtModals.h"
#include "app/SingleInstance.h"
#include "app/StartArguments.h"

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> held_messages;

// Qt's messages while it looks for the window system are held back: without
// one, Qt ends in a fatal message (and an abort); the program says instead
// what is missing, and ends with its own status.
void hold_startup_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::string reason;
        for (const HeldMessage& m : held_messages)
            if (m.type != QtDebugMsg && reason.empty()) reason = m.text.trimmed().toStdString();
        if (reason.empty()) reason = text.trimmed().toStdString();
        std::fprintf(stderr, "%s\n", korimba::no_display_message(reason).c_str());
        std::fflush(stderr);
        std::_Exit(korimba::kNoDisplayStatus);
    }
    held_messages.push_back({type, QByteArray(context.category ? context.category : ""), text});
}

void print_help_or_version(korimba::StartArguments::Action action) {
    if (action == korimba::StartArguments::Action::Help)
        std::fputs(korimba::help_text().c_str(), stdout);
    else
        std::fputs("korimba " KORIMBA_VERSION "\n", stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using korimba::StartArguments;
    // Answered without a display, as korimba-cli's are.
    if (const StartArguments asked = korimba::read_start_arguments({argv + 1, argv + argc});
        asked.action == StartArguments::Action::Help || asked.action == StartArguments::Action::Version) {
        print_help_or_version(asked.action);
        return 0;
    }

    const korimba::DisplayChoice display =
        korimba::choose_display(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    if (!display.platform.empty()) ::setenv("QT_QPA_PLATFORM", display.platform.c_str(), 1);
    if (display.on_wayland) std::fprintf(stderr, "%s\n", korimba::wayland_stacking_note());

    const QtMessageHandler before = qInstallMessageHandler(hold_startup_message);
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    qInstallMessageHandler(before);
    for (const HeldMessage& m : held_messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
    held_messages.clear();
    korimba::set_up_application();

    const StartArguments start = korimba::read_start_arguments({argv + 1, argv + argc});
    if (start.action == StartArguments::Action::Help || start.action == StartArguments::Action::Version) {
        print_help_or_version(start.action);
        return 0;
    }
    if (start.action == StartArguments::Action::BadUsage) {
        // Never handed over: the running window would search it as a path.
        std::fprintf(stderr, "korimba: %s. See 'korimba --help'.\n", start.error.c_str());
        return korimba::kBadUsageStatus;
    }
    const std::vector<std::string>& args = start.paths;
    const std::string cwd = QFile::encodeName(QDir::currentPath()).toStdString();

    korimba::QtModals modals;
    korimba::SingleInstance instance(korimba::SingleInstance::default_folder());
    const korimba::SingleInstance::Role role = instance.start(args, cwd);
    const korimba::StartOutcome outcome = korimba::start_outcome(role, instance.error(), args.size());
    if (!outcome.warning.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(outcome.warning));
    if (outcome.message) {
        // Above the running always-on-top window, and clear of where it opened.
        korimba::MessageRequest request = *outcome.message;
        request.keep_clear = {korimba::MainWindow::opening_rect()};
        modals.message(nullptr, request);
    }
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
