#pragma once
// A session on a home of its own: the settings file and the desktop in a
// temporary folder, a clock that reads what the test says, a clipboard in
// memory and a recording view. What the tests drop lives in a second folder.

#include <gtest/gtest.h>

#include <string>

#include "FileBytes.h"
#include "MemoryClipboard.h"
#include "RecordingView.h"
#include "TempTree.h"
#include "core/session/Session.h"
#include "platform/NativePath.h"

namespace korimba::testing {

struct SessionFixture : ::testing::Test {
    TempTree home;                                    // the settings file and the desktop
    TempTree tree;                                    // what the tests hand over
    std::string desktop = home.folder("Desktop");     // what the desktop lookup gives
    platform::CivilTime now{1992, 9, 27, 0, 0, 0};    // 1000 days after 1990-01-01
    int clock_reads = 0;
    platform::MemoryClipboard clipboard;
    RecordingView view;
    Session session{view, environment()};

    SessionEnvironment environment() {
        SessionEnvironment e;
        e.settings_path = home.path("TOVEN.ini");
        e.desktop_folder = [this] { return desktop; };
        e.now = [this] {
            ++clock_reads;
            return now;
        };
        e.clipboard = &clipboard;
        return e;
    }

    /// The window's startup.
    void start(SettingsUse use = SettingsUse::CreateIfMissing, int days = 1000) { session.start(use, days); }
    /// The startup with `line` as the settings file.
    void start_with(const std::string& line) {
        write_bytes(settings_path(), line);
        start();
    }

    std::string settings_path() const { return home.path("TOVEN.ini"); }
    /// The desktop's playlist, where the output goes by default.
    std::string favorites() const { return desktop + platform::kNativeSeparator + "Favorites.m3u"; }
    ProgramState& state() { return session.state(); }
    OptionsModel& options() { return session.options(); }
    std::vector<std::string> candidates() const { return session.candidates().entries(); }
};

}  // namespace korimba::testing
