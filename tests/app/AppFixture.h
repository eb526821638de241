#pragma once
// A main window on a temporary machine: its own desktop folder, settings file
// and media files, so that no test touches the real home.

#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "core/session/Session.h"
#include "platform/LocalTime.h"
#include "tests/app/ScriptedModals.h"
#include "tests/support/MemoryClipboard.h"

namespace korimba::testing {

class AppFixture {
public:
    AppFixture() {
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("Desktop"));
        root.mkpath(QStringLiteral("config"));
    }

    /// The temporary root, without a trailing "/".
    std::string root() const { return dir_.path().toStdString(); }
    /// root + "/" + relative.
    std::string path(const std::string& relative) const { return root() + "/" + relative; }
    std::string desktop() const { return path("Desktop"); }
    std::string settings_path() const { return path("config/TOVEN.ini"); }
    std::string playlist() const { return desktop() + "/Favorites.m3u"; }

    /// Writes a file (making its folders), written now unless `days_old` says otherwise.
    std::string file(const std::string& relative, const std::string& contents = {}, int days_old = 0) const {
        const std::string full = path(relative);
        QDir().mkpath(QFileInfo(QString::fromStdString(full)).path());
        QFile f(QString::fromStdString(full));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", full.c_str());
        f.write(contents.data(), static_cast<qint64>(contents.size()));
        f.close();
        if (days_old > 0) {
            const time_t when = ::time(nullptr) - static_cast<time_t>(days_old) * 86400;
            const struct utimbuf times { when, when };
            ::utime(full.c_str(), &times);
        }
        return full;
    }

    /// The settings file's line.
    void settings(const std::string& line) const { file("config/TOVEN.ini", line + "\r\n"); }

    /// The file's bytes; empty when it does not exist.
    static std::string read(const std::string& full) {
        QFile f(QString::fromStdString(full));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }
    static bool exists(const std::string& full) { return QFileInfo::exists(QString::fromStdString(full)); }

    SessionEnvironment environment() {
        SessionEnvironment env;
        env.settings_path = settings_path();
        const std::string desk = desktop();
        env.desktop_folder = [desk] { return desk; };
        env.now = [] { return platform::now_local(); };
        env.clipboard = &clipboard;
        return env;
    }

    /// A new main window over this machine; startup is the test's to run.
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(modals, environment()); }

    /// A main window that has run its startup with `args` and is shown.
    std::unique_ptr<MainWindow> started(const std::vector<std::string>& args = {}) {
        auto w = window();
        w->startup(args, root());
        if (!w->ended()) {
            w->show_centred();
            if (!QTest::qWaitForWindowExposed(w.get())) qWarning("the main window was not exposed");
        }
        return w;
    }

    ScriptedModals modals;
    platform::MemoryClipboard clipboard;

private:
    QTemporaryDir dir_;
};

/// The entries of the candidate list.
inline std::vector<std::string> candidates(MainWindow& w) { return w.session().candidates().entries(); }

/// The paths taken in since the last answer, newest first.
inline std::vector<std::string> taken_paths(MainWindow& w) {
    const auto& taken = w.session().taken_paths();
    return {taken.begin(), taken.end()};
}

/// Runs the events waiting now (queued drops among them).
inline void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace korimba::testing
