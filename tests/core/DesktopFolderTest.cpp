/*
 * Checks how the desktop folder is chosen from a user-dirs.dirs file, and where the configuration
 * and program folders lie. Home and configuration folders are passed in as paths inside a
 * temporary tree, so most tests never touch the real home; only the configuration test changes the
 * environment, and it puts the old value back. Input that could block or never end is read in a
 * child process.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "FileBytes.h"
#include "TempTree.h"
#include "platform/DesktopFolder.h"
#include "platform/ProgramFolder.h"

namespace korimba::platform {
namespace {

using testing::TempTree;

TEST(DesktopFolder, ReadsXdgDesktopDirFromUserDirs) {
    struct Case {
        std::string line;      // the file's text ("" for no file)
        std::string expected;  // relative to the home folder ("" for the home folder itself)
    };
    // Two fallbacks differ: without a usable assignment the result is ~/Desktop, but an absolute
    // path to a missing folder gives the home folder. In the case with two assignments the last
    // one wins; "Old" is never created, so taking the first would give home.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/Schreibtisch"},
        {"# comment\n  XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", "/デスクトップ"},
        {"XDG_DESKTOP_DIR=\"$HOME/With \\\"Quote\\\"\"\n", "/With \"Quote\""},
        {"XDG_DESKTOP_DIR=\"$HOME/Old\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/"},            // the desktop is the home folder
        {"XDG_DESKTOP_DIR=\"relative/path\"\n", "/Desktop"},  // not absolute: ignored
        {"XDG_DESKTOP_DIR=\"$HOME/Missing\"\n", ""},       // no such folder: home
        {"", "/Desktop"},
    };
    for (const auto& c : cases) {
        // A new tree for each case, so no user-dirs.dirs from the case before is left where the
        // last one expects none.
        TempTree tree;
        const std::string home = tree.folder("home");
        const std::string config = tree.folder("home/.config");
        tree.folder("home/Desktop");
        tree.folder("home/Schreibtisch");
        tree.folder("home/デスクトップ");
        tree.folder("home/With \"Quote\"");
        if (!c.line.empty()) testing::write_bytes(config + "/user-dirs.dirs", c.line);
        EXPECT_EQ(desktop_folder_for(home, config), home + c.expected) << c.line;
    }
}

TEST(DesktopFolder, AbsoluteDesktopDirAndNoDesktopAtAll) {
    TempTree tree;
    const std::string home = tree.folder("home");
    const std::string elsewhere = tree.folder("elsewhere");
    // This must run before the configuration folder and its file are made below.
    EXPECT_EQ(desktop_folder_for(home, home + "/.config"), home);  // no ~/Desktop either
    tree.folder("home/.config");
    testing::write_bytes(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + elsewhere + "\"\n");
    EXPECT_EQ(desktop_folder_for(home, home + "/.config"), elsewhere);
}

#ifndef _WIN32
TEST(DesktopFolder, AUserDirsThatIsNoRegularFileIsNotRead) {
    TempTree tree;
    const std::string home = tree.folder("home");
    const std::string config = tree.folder("home/.config");
    // With this folder present, refusing the odd file shows as ~/Desktop.
    tree.folder("home/Desktop");
    ASSERT_EQ(::mkfifo((config + "/user-dirs.dirs").c_str(), 0644), 0);
    // The second odd file is a link to a device that never reaches an end, so reading it until end
    // of file would not return.
    const std::string zeros = tree.folder("zeros");
    ASSERT_EQ(::symlink("/dev/zero", (zeros + "/user-dirs.dirs").c_str()), 0);
    // In a child bounded by an alarm: a reader that waits for a writer would
    // otherwise hang the suite instead of failing it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(60);
        // A failed expectation in the child would be lost with its memory, so the verdict travels
        // as the exit status.
        const bool right = desktop_folder_for(home, config) == home + "/Desktop" &&
                           desktop_folder_for(home, zeros) == home + "/Desktop";
        ::_exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child stopped by the alarm ends by SIGALRM, so WIFEXITED is false and the message tells a
    // stall from a wrong answer.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "stalled or crashed" : "a wrong desktop");
}

TEST(DesktopFolder, AUserDirsPastItsLimitIsReadOnlyAsFarAsTheLimit) {
    TempTree tree;
    const std::string home = tree.folder("home");
    const std::string config = tree.folder("home/.config");
    tree.folder("home/Desktop");
    // The folder exists, so reading the late assignment would visibly give ~/Late.
    tree.folder("home/Late");
    // An assignment behind a megabyte of comments is not reached.
    testing::write_bytes(config + "/user-dirs.dirs", std::string(1 << 20, '#') + "\nXDG_DESKTOP_DIR=\"$HOME/Late\"\n");
    EXPECT_EQ(desktop_folder_for(home, config), home + "/Desktop");
}
#endif

TEST(DesktopFolder, ConfigHomeFollowsTheEnvironment) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the pointer.
    const std::string kept = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    // The checks here do not abort the test, so the restoring line at the end runs even after a
    // mismatch.
    EXPECT_EQ(config_home(), "/somewhere/config");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // invalid: ignored
    EXPECT_EQ(config_home(), home_folder() + "/.config");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(config_home(), home_folder() + "/.config");
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (saved) ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    const std::string folder = program_folder();
    // Must stop the test here, since front() and back() are undefined on an empty string.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
}

}  // namespace
}  // namespace korimba::platform
