/*
 * Drives the command-line program from its argument list to the written playlist, mostly in
 * process: parse() turns words into options, and CliFixture::run() hands them to run_cli() with an
 * environment that points into a temporary tree. A test then compares the exit code, both output
 * streams and the bytes on the disk. The streams collect text for the whole test, so a test that
 * runs the program several times has to empty them before it compares them exactly. Runs that
 * could block for good, or that need fewer CPUs and descriptors, go into a child process. Two
 * tests start the real program with execve, since its folder, environment and locale belong to a
 * process; the remaining ones check the parser, the progress line and the help text directly.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "FileBytes.h"
#include "TempTree.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/OptionTable.h"
#include "cli/Progress.h"
#ifdef KORIMBA_HAVE_TAGLIB
#include <fileref.h>
#include <tag.h>
#endif
#include "core/output/FileUrl.h"
#include "core/text/Printable.h"
#include "platform/Directory.h"
#include "platform/ErrorText.h"
#include "platform/NativePath.h"
#ifdef _WIN32
#include "HeldFile.h"
#else
#include "ChildWithin.h"
#include "Unprivileged.h"
#include "tests/support/GivenPathCases.h"
#endif

namespace korimba::cli {
namespace {

using korimba::testing::TempTree;

std::string read_file(const std::string& path) { return korimba::testing::read_bytes(path); }

// Says whether something can be reached at the path, be it a file or a folder. On POSIX stat
// follows links, so a dangling link counts as absent, and so does a name below a folder that may
// not be entered: false means "not reachable", whatever the reason.
bool exists(const std::string& path) {
#ifdef _WIN32
    return ::GetFileAttributesW(korimba::testing::temp_tree_detail::long_form(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
#endif
}

// A file's bytes with its identity and last write: a file replaced or
// rewritten, even with the same bytes, differs.
struct Snapshot {
    std::string bytes;
    std::uint64_t inode = 0;  // the file index on Windows
    std::int64_t write_seconds = 0;
    // The part below a second. On Windows it moves in steps of 100, because the system counts time
    // there in units of 100 ns.
    long write_nanoseconds = 0;
    // Compares the four fields in turn. A file replaced by a new one with the same bytes differs
    // by its inode, and one rewritten in place differs by its write time.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    // Lets a failed comparison print something readable. The bytes are given by their number
    // alone, so two snapshots that differ in content of the same length look alike in the message
    // except for inode and time.
    friend std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
        return os << "[" << s.bytes.size() << " bytes, inode " << s.inode << ", written " << s.write_seconds
                  << "." << s.write_nanoseconds << "]";
    }
};

// Takes the identity and write time from the system and the bytes from read_file(). A file that
// cannot be looked up gives an empty snapshot, so two snapshots of a missing file are equal: to
// prove that a file was left alone, it has to exist when the first one is taken.
Snapshot snapshot(const std::string& path) {
#ifdef _WIN32
    // Asks for the attributes alone and grants every kind of sharing, so that the handle opens a
    // read-only file as well and does not keep another program from reading, writing or deleting
    // it meanwhile.
    const HANDLE file = ::CreateFileW(korimba::testing::temp_tree_detail::long_form(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known) return {};
    // The system gives the time as two 32-bit halves. The high half is widened before the shift,
    // since shifting a 32-bit value by 32 is undefined.
    const std::int64_t ticks = (static_cast<std::int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                               info.ftLastWriteTime.dwLowDateTime;
    // Ten million ticks of 100 ns make a second: 25,000,003 ticks give 2 seconds and 3 * 100 = 300
    // ns. These seconds count from 1601 and the POSIX ones from 1970, which does not matter, as
    // snapshots are compared within one system.
    return {read_file(path), (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            ticks / 10000000, static_cast<long>(ticks % 10000000) * 100};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {read_file(path), st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
#endif
}

// Calls the parser the way main would be called: the program's name first, then the words, then a
// null pointer that argc does not count. For {"-q", "a"} that is an argc of 3 and four pointers.
// An error comes back in the result's text, empty when the line was good.
ParseResult parse(std::vector<std::string> args) {
    // Has to come before the pointers are taken: inserting at the front moves the strings, and
    // pointers into them would no longer hold.
    args.insert(args.begin(), "korimba-cli");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which live until this function returns; the
    // parser gets writable words, as main does.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return parse_cli_options(static_cast<int>(args.size()), argv.data());
}

// The ground for tests of whole runs: a working folder with a small music folder, a desktop and a
// place for settings, all inside a temporary tree, so that the user's own desktop and settings
// play no part. Each test gets a fresh one.
struct CliFixture : ::testing::Test {
    TempTree tree;
    CliEnvironment environment;
    std::ostringstream out, err;

    // Sets the environment before the files are made. The folder of the settings file is named but
    // not created, so a plain run finds no settings and takes the defaults; a test that wants
    // settings makes the folder "config" first.
    CliFixture() {
        environment.working_folder = tree.folder("work");
        environment.desktop_folder = tree.folder("Desktop");
        environment.settings_path = tree.path("config/TOVEN.ini");
        tree.file("work/Music/Album/01 intro.mp3");
        // The ending in capitals is there to show that endings are matched without regard to case.
        tree.file("work/Music/Album/02 Song.OGG");
        // No media file: it lies beside the songs so that the exact comparisons of playlists also
        // prove that it was passed over.
        tree.file("work/Music/Album/cover.jpg");
    }

    // Parses and runs in one step, adding to the text already in out and err. A parse error fails
    // the test but does not stop it here, so bad command lines are tested with parse() instead.
    ExitCode run(std::vector<std::string> args) {
        const auto parsed = parse(std::move(args));
        EXPECT_EQ(parsed.error, "");
        return run_cli(parsed.options, environment, out, err);
    }
    // Needed between two runs in one test, since the streams go on collecting and the second exact
    // comparison would otherwise see the first run's text as well.
    void clear_output() {
        out.str("");
        err.str("");
    }
    // The full path of a file in the album, which is how a playlist names it when neither
    // --relative nor --urls is given.
    std::string music(const std::string& name) const { return tree.path("work/Music/Album/" + name); }
};

TEST_F(CliFixture, WritesFavoritesOnTheDesktopAndPrintsItsPath) {
    EXPECT_EQ(run({"Music"}), ExitCode::Written);
    const std::string playlist = tree.path("Desktop/Favorites.m3u");
    EXPECT_EQ(out.str(), playlist + "\n");
    EXPECT_EQ(err.str(), "");
    // The form that the other tests build on: one full path per line with CR LF, in path order,
    // and an empty line at the end. A list without entries is therefore just that last "\r\n".
    EXPECT_EQ(read_file(playlist), music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
    EXPECT_FALSE(exists(environment.settings_path)) << "the settings are never written";
}

TEST_F(CliFixture, HtmlWithAnOutputFileWritesTheHtmBesideIt) {
    // The program does not make a missing folder for its output. The same command succeeds below
    // once the folder is there, so the folder alone made the difference.
    EXPECT_EQ(run({"--html", "-o", "lists/x.m3u", "Music"}), ExitCode::NotWritten) << "no folder lists/";
    tree.folder("work/lists");
    err.str("");
    EXPECT_EQ(run({"--html", "-o", "lists/x.m3u", "Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(tree.path("work/lists/x.htm")));
    EXPECT_FALSE(exists(tree.path("work/lists/x.m3u")));
    // The title names the file as it was written, with the ending changed to .htm, and without its
    // folder.
    EXPECT_NE(read_file(tree.path("work/lists/x.htm")).find("<title>Korimba - x.htm</title>\r\n"), std::string::npos);
}

TEST_F(CliFixture, MissingPathsAreWarnedAboutAndSkipped) {
    // One path that exists is enough to write the list. The missing one turns the exit code into
    // WrittenPartly, so that a script can tell the difference without reading the warning.
    EXPECT_EQ(run({"-o", "out.m3u", "nowhere", "Music"}), ExitCode::WrittenPartly);
    EXPECT_EQ(err.str(), "korimba-cli: warning: 'nowhere' does not exist; skipped.\n");
    EXPECT_EQ(read_file(tree.path("work/out.m3u")),
              music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
}

// "C:\My Music\" reaches a Windows program as `C:\My Music"`: the "\" before
// the closing quote keeps the quote, which no Windows name can hold.
TEST_F(CliFixture, AQuoteKeptByATrailingBackslashIsExplained) {
    const std::string given = "My Music\"";
    const std::string expected =
#ifdef _WIN32
        "korimba-cli: warning: 'My Music\"' does not exist (a \"\\\" just before a closing quote keeps the quote in "
        "the name: write \"My Music\" or \"My Music\\\\\"); skipped.\n";
#else
        "korimba-cli: warning: 'My Music\"' does not exist; skipped.\n";  // a quote can be part of a POSIX name
#endif
    EXPECT_EQ(run({"-o", "out.m3u", given, "Music"}), ExitCode::WrittenPartly);
    EXPECT_EQ(err.str(), expected);
}

#ifdef _WIN32
// A path on a drive without its root lies in that drive's current folder; the
// printed path is the full one of the file written, as are the given paths.
TEST_F(CliFixture, ADriveRelativeOutputIsPrintedInFull) {
    // The first two characters are the drive and its colon, so for a tree on C: the argument is
    // "C:drel.m3u". With no separator after the colon it is not a path from the drive's root.
    const std::string work = tree.path("work");
    EXPECT_EQ(run({"-o", work.substr(0, 2) + "drel.m3u", "Music"}), ExitCode::Written) << err.str();
    EXPECT_EQ(out.str(), tree.path("work/drel.m3u") + "\n");
    EXPECT_TRUE(exists(tree.path("work/drel.m3u")));
}

// The long and device forms are read in the ordinary one: entries a player
// takes, and one folder for --relative.
TEST_F(CliFixture, LongAndDeviceFormsGiveOrdinaryEntries) {
    for (const std::string prefix : {"\\\\?\\", "\\\\.\\"}) {
        SCOPED_TRACE(prefix);
        clear_output();
        // The output is given in the long form in both rounds, while the searched folder takes the
        // prefix of the round; neither prefix may show up in an entry.
        EXPECT_EQ(run({"-q", "-o", "\\\\?\\" + tree.path("work/long.m3u"), prefix + tree.path("work/Music")}),
                  ExitCode::Written) << err.str();
        EXPECT_EQ(read_file(tree.path("work/long.m3u")),
                  music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
        clear_output();
        EXPECT_EQ(run({"-q", "--relative", "-o", "\\\\?\\" + tree.path("work/rel.m3u"), prefix + tree.path("work/Music")}),
                  ExitCode::Written) << err.str();
        // Relative entries travel with "/" on every system.
        EXPECT_EQ(read_file(tree.path("work/rel.m3u")), "Music/Album/01 intro.mp3\r\nMusic/Album/02 Song.OGG\r\n\r\n");
    }
}
#endif

// A name goes to the terminal cleaned: no escape sequence, no C1 control, no
// byte that is not UTF-8 reaches it; the name itself was looked up as given.
TEST_F(CliFixture, ANameIsShownCleanedOfControlsAndInvalidBytes) {
    // The literal is split after \x9B because a hex escape takes in all hex digits that follow,
    // and "31" would become part of it. The expected text has one "?" for the escape byte, one for
    // the two bytes C2 9B, which together are a single control character, and one for the stray
    // FF.
    EXPECT_EQ(run({"-o", "out.m3u", "gone\x1b[2J\xC2\x9B" "31m\xFF曲.mp3", "Music"}), ExitCode::WrittenPartly);
    EXPECT_EQ(err.str(), "korimba-cli: warning: 'gone?[2J?31m?曲.mp3' does not exist; skipped.\n");
}

// Settings that name a path with a NUL byte would write one file and report
// another: the value is refused and its default used.
TEST_F(CliFixture, AStoredPathWithANulIsABadValue) {
    tree.folder("config");
    const std::string cut = tree.path("work/nul");
    // The length is given because a plain literal would end at the NUL: five bytes are the NUL and
    // ".m3u". The first field, 1, puts the stored path to use as the output, so a path accepted
    // here would really be written to.
    std::ofstream(environment.settings_path, std::ios::binary) << "1,\"" << cut << std::string("\0.m3u", 5) << "\",0,0,1\r\n";
    EXPECT_EQ(run({"Music"}), ExitCode::Written);
    // The NUL is shown as "?", like other control characters. A bad value in the settings costs a
    // warning but not the exit code: the playlist was written in full, so the run still ends as
    // Written.
    EXPECT_EQ(err.str(), "korimba-cli: warning: the settings '" + environment.settings_path + "' hold '" + cut +
                             "?.m3u' for 'save_path', a path with a NUL byte; using its default.\n");
    EXPECT_EQ(out.str(), tree.path("Desktop/Favorites.m3u") + "\n");
    EXPECT_TRUE(exists(tree.path("Desktop/Favorites.m3u")));
    // The name that is left when a system call stops reading at the NUL; a file there would mean
    // that the value had been used after all.
    EXPECT_FALSE(exists(cut));
}

// A FIFO in place of the settings would block the open for good; a folder
// cannot be read either. Both are bad settings files: warned about, the
// defaults used, and the run goes on.
TEST_F(CliFixture, SettingsThatAreNoRegularFileAreWarnedAboutWithoutWaiting) {
    tree.folder("config");
    tree.folder("config/folder.ini");
    // Gives back what went wrong as text, empty when nothing did, instead of using test macros: a
    // failure noted inside a child process would not reach the parent's test, while the returned
    // text does.
    const auto check = [&]() -> std::string {
        clear_output();
        std::string wrong;
        if (run({"Music"}) != ExitCode::Written) wrong += "not written; ";
        if (err.str() != "korimba-cli: warning: cannot read the settings '" + environment.settings_path +
                             "': not a regular file; using the defaults.\n")
            wrong += "stderr: " + err.str();
        if (out.str() != tree.path("Desktop/Favorites.m3u") + "\n") wrong += "stdout: " + out.str();
        return wrong;
    };
#ifdef _WIN32
    environment.settings_path = tree.path("config/folder.ini");
    EXPECT_EQ(check(), "");
#else
    ASSERT_EQ(::mkfifo(tree.path("config/fifo.ini").c_str(), 0600), 0);
    for (const char* name : {"fifo.ini", "folder.ini"}) {
        environment.settings_path = tree.path(std::string("config/") + name);
        // Bounds the run to ten seconds. If opening the FIFO blocked, no answer would come and the
        // test would fail with a message instead of hanging the whole suite.
        const auto said = korimba::testing::run_in_child_within(std::chrono::seconds(10), check);
        ASSERT_TRUE(said.has_value()) << name << ": korimba-cli did not return";
        EXPECT_EQ(*said, "") << name;
    }
#endif
}

// Whatever names the output file, a batch of only missing PATHs must leave
// every file alone: an empty list written there would wipe the user's list.
TEST_F(CliFixture, WritesNothingWhenNoPathExists) {
    tree.folder("config");
    const std::string given_settings = tree.path("config/given.ini");
    const std::string kept = tree.path("work/kept.m3u");
    // Builds a settings line. With "1" in front the stored path is the output; with "0" it is
    // merely remembered, and the default file is written.
    const auto line = [](const std::string& use_save_path, const std::string& path) {
        return use_save_path + ",\"" + path + "\",0,1,1\r\n";
    };
    // Where the case puts its settings: nowhere, in the file that the --settings option names, or
    // in the place that the environment gives as the default.
    enum class Settings { None, Given, Default };
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Settings settings;
        std::string settings_line;
        std::string target;  ///< what the same run writes once a PATH exists
    };
    const Case cases[] = {
        {"-o FILE", {"-o", "out.m3u"}, Settings::None, "", "work/out.m3u"},
        {"--html -o FILE", {"--html", "-o", "out.m3u"}, Settings::None, "", "work/out.htm"},
        {"the default file", {}, Settings::None, "", "Desktop/Favorites.m3u"},
        {"--settings, designated path", {"--settings", given_settings}, Settings::Given, line("1", kept),
         "work/kept.m3u"},
        // The stored path is named but not in use: the default file is the output.
        {"--settings, stored path unused", {"--settings", given_settings}, Settings::Given, line("0", kept),
         "Desktop/Favorites.m3u"},
        {"the settings file, designated path", {}, Settings::Default, line("1", kept), "work/kept.m3u"},
        {"-o FILE over the settings", {"-o", "out.m3u"}, Settings::Default, line("1", kept), "work/out.m3u"},
    };
    // Every target of the cases, in both formats. All of them exist before each run, so a list
    // that went to the wrong one of them would be noticed too.
    const std::vector<std::string> present = {"work/out.m3u", "work/out.htm", "work/kept.m3u", "work/kept.htm",
                                              "Desktop/Favorites.m3u", "Desktop/Favorites.htm"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings files of the previous case go first; one left behind would steer a case
        // that means to have none.
        std::remove(given_settings.c_str());
        std::remove(environment.settings_path.c_str());
        if (c.settings != Settings::None)
            std::ofstream(c.settings == Settings::Given ? given_settings : environment.settings_path,
                          std::ios::binary)
                << c.settings_line;
        std::vector<Snapshot> before;
        for (const auto& relative : present) {
            const std::string full = tree.path(relative);
            std::ofstream(full, std::ios::binary) << "keep me: " << relative << "\r\n";
            TempTree::set_write_time(full, 946684800);  // a rewrite, even with the same bytes, shows
            // Taken after the old write time is set, because the time is part of the snapshot and
            // setting it later would look like a change.
            before.push_back(snapshot(full));
        }
        const std::string settings_before =
            read_file(c.settings == Settings::Given ? given_settings : environment.settings_path);
        out.str("");
        err.str("");

        std::vector<std::string> args = c.options;
        // None of the three exists: a plain name, one below a missing folder, and one with an
        // escape byte that has to be shown as "?".
        args.insert(args.end(), {"nowhere", "gone/deeper.mp3", "no\x1bwhere"});
        EXPECT_EQ(run(args), ExitCode::NotWritten);
        // With no path left to search, each missing one is reported as an error, not as a warning
        // ending in "skipped", and a last line says that nothing was written.
        EXPECT_EQ(err.str(),
                  "korimba-cli: error: 'nowhere' does not exist.\n"
                  "korimba-cli: error: 'gone/deeper.mp3' does not exist.\n"
                  "korimba-cli: error: 'no?where' does not exist.\n"
                  "korimba-cli: error: none of the PATHs could be searched; nothing was written.\n");
        EXPECT_EQ(out.str(), "");
        for (std::size_t i = 0; i < present.size(); ++i)
            EXPECT_EQ(snapshot(tree.path(present[i])), before[i]) << present[i] << " was touched";
        EXPECT_EQ(read_file(c.settings == Settings::Given ? given_settings : environment.settings_path),
                  settings_before);
        if (c.settings == Settings::None) {
            EXPECT_FALSE(exists(environment.settings_path));
        }

        // The same run with a PATH that exists writes the target: the case aims where it says.
        std::vector<std::string> with_music = c.options;
        with_music.push_back("Music");
        out.str("");
        EXPECT_EQ(run(with_music), ExitCode::Written) << err.str();
        EXPECT_EQ(out.str(), tree.path(c.target) + "\n");
        // Looks for one song instead of comparing the whole text, because the target is a playlist
        // in some cases and a page in others.
        EXPECT_NE(read_file(tree.path(c.target)).find(music("02 Song.OGG")), std::string::npos);
    }
}

TEST_F(CliFixture, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    EXPECT_EQ(run({"-o", tree.path("no-such-folder/out.m3u"), "Music"}), ExitCode::NotWritten);
    // The text after the colon is the system's own reason, whose wording differs between systems,
    // so the comparison stops before it.
    EXPECT_NE(err.str().find("cannot write '" + tree.path("no-such-folder/out.m3u") + "': "), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST_F(CliFixture, AReadOnlyPlaylistIsLeftAsItWasAndSaysSo) {
    const std::string playlist = tree.path("work/kept.m3u");
    const std::string expected_error =
        "korimba-cli: error: cannot write '" + playlist + "': the file is read-only; it was left as it was.\n";
#ifdef _WIN32
    std::ofstream(playlist) << "old\r\n";
    ASSERT_TRUE(::SetFileAttributesW(korimba::testing::temp_tree_detail::long_form(playlist).c_str(),
                                     FILE_ATTRIBUTE_READONLY));
    const Snapshot before = snapshot(playlist);
    EXPECT_EQ(run({"-o", "kept.m3u", "Music"}), ExitCode::NotWritten);
    EXPECT_EQ(err.str(), expected_error);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(snapshot(playlist), before);
#else
    ::chmod(tree.root().c_str(), 0755);
    std::ofstream(playlist) << "old\r\n";
    ::chmod(playlist.c_str(), 0444);
    const Snapshot before = snapshot(playlist);
    // Permission bits do not stop root, so a run as root has to look at them itself to refuse. The
    // second round, as nobody, shows that the message is the same where the system would refuse
    // anyway.
    for (const bool as_nobody : {false, true}) {
        SCOPED_TRACE(as_nobody ? "as nobody" : "as this user (root may write anything)");
        clear_output();
        // Answers with a number that tells the failures apart: 0 is right, 1 a wrong exit code, 2
        // a wrong text on one of the streams.
        const auto check = [&] {
            if (run({"-o", "kept.m3u", "Music"}) != ExitCode::NotWritten) return 1;
            return err.str() == expected_error && out.str().empty() ? 0 : 2;
        };
        EXPECT_EQ(as_nobody ? korimba::testing::run_unprivileged(check) : check(), 0) << err.str();
        EXPECT_EQ(snapshot(playlist), before);
    }
#endif
}

#ifdef _WIN32
// A name's trailing dots and blanks are part of it, whatever the path's length:
// "Album." is searched, and "list.m3u." is the file written.
TEST_F(CliFixture, NamesThatEndInADotOrABlankAreThoseNames) {
    const std::string song = tree.file("work/Album./03 dot.mp3");
    tree.file("work/Album/04 plain.mp3");
    EXPECT_EQ(run({"-o", "-", "Album."}), ExitCode::Written) << err.str();
    EXPECT_EQ(out.str(), song + "\r\n\r\n");
    EXPECT_EQ(err.str(), "");
    for (const char* name : {"list.m3u.", "list.m3u "}) {
        SCOPED_TRACE(name);
        clear_output();
        EXPECT_EQ(run({"-o", name, "Album."}), ExitCode::Written) << err.str();
        EXPECT_EQ(out.str(), tree.path(std::string("work/") + name) + "\n");
        // Read in the long form too: the plain one would open list.m3u.
        EXPECT_EQ(read_file("\\\\?\\" + tree.path(std::string("work/") + name)), song + "\r\n\r\n");
        EXPECT_FALSE(exists(tree.path("work/list.m3u")));
    }
}

// The .m3u8 beside went first, then the .m3u failed: the run names the
// written one and ends as partly written.
TEST_F(CliFixture, APlaylistThatFailsAfterTheUtf8OneBesideNamesThatOne) {
    if (::GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name: nothing goes beside";
    // A name that fits the code page stands beside one that does not, so that the playlist needs a
    // second file in UTF-8 to hold both.
    tree.file("work/Emoji/a.mp3");
    tree.file("work/Emoji/\xF0\x9F\x98\x80.mp3");  // no ANSI code page holds it
    const std::string playlist = tree.path("work/list.m3u");
    const std::string beside = tree.path("work/list.m3u8");
    std::ofstream(playlist, std::ios::binary) << "old\r\n";
    ASSERT_TRUE(::SetFileAttributesW(korimba::testing::temp_tree_detail::long_form(playlist).c_str(),
                                     FILE_ATTRIBUTE_READONLY));
    // The playlist itself is read-only but the file beside it can be made, so one of the two
    // writes succeeds. Standard output then names the file that really was written, not the one
    // asked for.
    EXPECT_EQ(run({"-o", "list.m3u", "Emoji"}), ExitCode::WrittenPartly);
    EXPECT_EQ(out.str(), beside + "\n");
    EXPECT_EQ(err.str(), "korimba-cli: error: cannot write '" + playlist +
                             "': the file is read-only; it was left as it was.\n"
                             "korimba-cli: warning: every entry is in '" + beside + "', written in UTF-8 before that.\n");
    EXPECT_EQ(read_file(playlist), "old\r\n");
    EXPECT_TRUE(exists(beside));
}
#endif

TEST_F(CliFixture, APlaylistLockedByAnotherProgramIsLeftAlone) {
    const std::string playlist = tree.file("work/locked.m3u");
    std::ofstream(playlist) << "old";
#ifdef _WIN32
    // Held open without sharing, as another program would.
    korimba::testing::HeldFile held(playlist);
    // The result is kept and the file released before anything is checked: while it is held
    // without sharing, read_file() could not open it either.
    const ExitCode code = run({"-o", "locked.m3u", "Music"});
    held.release();
#else
    // A child process holds the lock, as another program would.
    int ready[2];
    // The pipe tells the parent when the lock is there. Without it the run could start before the
    // child had taken the lock, and the test would pass or fail by chance.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Opening for reading is enough: flock() gives an exclusive lock whatever mode the file
        // was opened in. The lock lasts until the process ends, which is why the child then just
        // waits.
        const int fd = ::open(playlist.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        char c = 'x';
        (void)::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has sent its byte, which it does after flock() has returned. From
    // here on the lock is held.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // The exit code is kept and the child ended before the checks, so that a failed check leaves
    // no process waiting behind.
    const ExitCode code = run({"-o", "locked.m3u", "Music"});
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
#endif
    EXPECT_EQ(code, ExitCode::NotWritten);
    EXPECT_EQ(read_file(playlist), "old");
    EXPECT_NE(err.str().find("is in use"), std::string::npos) << err.str();
}

TEST_F(CliFixture, ReadsTheSettingsButOptionsWin) {
    tree.folder("config");
    const std::string stored = tree.path("work/stored.m3u");
    // The first field puts the stored path to use and the third asks for HTML, so the run without
    // options writes stored.htm although the path ends in .m3u.
    std::ofstream(environment.settings_path, std::ios::binary) << "1,\"" << stored << "\",1,0,0\r\n";
    const std::string before = read_file(environment.settings_path);

    EXPECT_EQ(run({"Music"}), ExitCode::Written);  // the settings: designated path, HTML
    EXPECT_TRUE(exists(tree.path("work/stored.htm")));

    // Each option replaces just its own setting: --m3u changes the format while the stored path
    // still counts, and the next run replaces the path with -o too.
    EXPECT_EQ(run({"--m3u", "Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(stored));

    EXPECT_EQ(run({"--m3u", "-o", "other.m3u", "Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(tree.path("work/other.m3u")));
    EXPECT_EQ(read_file(environment.settings_path), before);
}

TEST_F(CliFixture, BrokenSettingsAreWarnedAboutAndTheDefaultsUsed) {
    tree.folder("config");
    // The first field is no number, so the path after it is not used either: the playlist goes to
    // the desktop. Half-read settings would send it to a place the user may not have meant.
    std::ofstream(environment.settings_path, std::ios::binary) << "x,\"/nowhere/list.m3u\"\r\n";
    EXPECT_EQ(run({"Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(tree.path("Desktop/Favorites.m3u")));
    EXPECT_NE(err.str().find("warning: the settings '" + environment.settings_path + "'"), std::string::npos)
        << err.str();
}

TEST_F(CliFixture, DaysMovesTheThreshold) {
    TempTree::set_write_time(music("01 intro.mp3"), 946684800);  // 2000-01-01
    // Under the default limit of 1000 days a file last written in 2000 is too old, so the second
    // song stands alone.
    EXPECT_EQ(run({"-o", "recent.m3u", "Music"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("work/recent.m3u")), music("02 Song.OGG") + "\r\n\r\n");
    // 100000 days are about 273 years, which takes in the old file again; the limit was the sole
    // reason for its absence.
    EXPECT_EQ(run({"--days", "100000", "-o", "all.m3u", "Music"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("work/all.m3u")),
              music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
}

// Four files written some days ago: two on one day, one long ago, outside
// the default 1000 days.
struct NewestFixture : CliFixture {
    // The numbers in the names run against the ages, so path order and time order differ and a
    // test can tell which one was used: 01 is 200 days old, 02 and 03 are 30, and 04 is 3000.
    NewestFixture() {
        tree.file("work/Music/Album/03 tie.mp3");
        tree.file("work/Music/Album/04 old.mp3");
        // Taken once, so that 02 and 03 get exactly the same second and form a real tie. Ages
        // counted back from today keep the test valid whatever the date.
        const std::int64_t now = std::time(nullptr);
        constexpr std::int64_t kDay = 86400;
        TempTree::set_write_time(music("01 intro.mp3"), now - 200 * kDay);
        TempTree::set_write_time(music("02 Song.OGG"), now - 30 * kDay);
        TempTree::set_write_time(music("03 tie.mp3"), now - 30 * kDay);
        TempTree::set_write_time(music("04 old.mp3"), now - 3000 * kDay);
    }
    // Builds the expected playlist: each name goes through form, which makes it a full path, a URL
    // or a relative path, and the empty last line follows. The names have to be given in the
    // expected order, as nothing is sorted here.
    std::string lines(std::initializer_list<std::string> names, const std::function<std::string(std::string)>& form) {
        std::string text;
        for (const auto& name : names) text += form(name) + "\r\n";
        return text + "\r\n";
    }
};

TEST_F(NewestFixture, NewestWritesTheNewestFirstTiesInPathOrder) {
    const auto full = [this](const std::string& name) { return music(name); };
    const auto url = [this](const std::string& name) { return file_url(music(name)); };
    const auto relative = [](const std::string& name) { return "Album/" + name; };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string expected;
    };
    // --days filters first and --newest then cuts what is left. With 100 days and --newest 5, the
    // 200-day-old file is out already and two entries remain. A file named itself is not held to
    // the day limit: 04, at 3000 days, is listed although --days was not widened.
    const std::vector<Case> cases = {
        {"without --newest, path order", {"--days", "100000"},
         lines({"01 intro.mp3", "02 Song.OGG", "03 tie.mp3", "04 old.mp3"}, full)},
        {"two of one day in path order", {"--newest", "2"}, lines({"02 Song.OGG", "03 tie.mp3"}, full)},
        {"more than there are: what --days leaves", {"--newest", "10"},
         lines({"02 Song.OGG", "03 tie.mp3", "01 intro.mp3"}, full)},
        {"--days widened", {"--newest", "10", "--days", "100000"},
         lines({"02 Song.OGG", "03 tie.mp3", "01 intro.mp3", "04 old.mp3"}, full)},
        {"--days narrowed", {"--days", "100", "--newest", "5"}, lines({"02 Song.OGG", "03 tie.mp3"}, full)},
        {"one", {"--newest", "1", "--days", "100000"}, lines({"02 Song.OGG"}, full)},
        {"a file named itself is ordered by its own time", {"--newest", "9", "Music/Album/04 old.mp3"},
         lines({"02 Song.OGG", "03 tie.mp3", "01 intro.mp3", "04 old.mp3"}, full)},
        {"with --urls", {"--newest", "2", "--urls"}, lines({"02 Song.OGG", "03 tie.mp3"}, url)},
        {"with --relative", {"--newest", "3", "--relative"}, lines({"02 Song.OGG", "03 tie.mp3", "01 intro.mp3"}, relative)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_output();
        // The list is written into the searched folder, so that --relative entries start with
        // "Album/". From the second round on it lies there as a fresh file, and the exact
        // comparison also shows that it does not list itself.
        std::vector<std::string> args = {"-o", "Music/recent.m3u", "Music"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), ExitCode::Written) << err.str();
        EXPECT_EQ(read_file(tree.path("work/Music/recent.m3u")), c.expected);
    }
}

TEST_F(NewestFixture, TheHtmlListIsOrderedAndCutTheSameWay) {
    EXPECT_EQ(run({"--html", "--newest", "3", "--days", "100000", "-o", "recent.htm", "Music"}), ExitCode::Written)
        << err.str();
    const std::string page = read_file(tree.path("work/recent.htm"));
    // The page is checked by the places of the names in it, since the order and the cut matter
    // here and not the markup around them.
    const auto song = page.find("02 Song.OGG"), tie = page.find("03 tie.mp3"), intro = page.find("01 intro.mp3");
    // A name that is not found gives npos, the largest value there is, and would pass as "later"
    // in a comparison. So the three are required to be there before their order is checked.
    ASSERT_NE(song, std::string::npos) << page;
    ASSERT_NE(tie, std::string::npos) << page;
    ASSERT_NE(intro, std::string::npos) << page;
    EXPECT_LT(song, tie) << page;
    EXPECT_LT(tie, intro) << page;
    EXPECT_EQ(page.find("04 old.mp3"), std::string::npos) << page;
}

// Files written long ago but put here now (unzipped, copied with their
// dates): by their arrival they are new, whether the file system keeps a
// birth time (asked first) or only the status change (the fallback): both
// are the time the file was made here.
TEST_F(NewestFixture, AddedTimeTakesFilesThatArrivedRecentlyWhateverTheirWriteTime) {
    // Looks up what the system keeps for the oldest file: its write time, set back 3000 days by
    // the fixture, and the time it was added.
    const auto old = platform::Folder::stat_path_born(music("04 old.mp3"));
    ASSERT_TRUE(old);
    // If both times are the same, --time added cannot be told from --time modified, and the cases
    // below would fail through no fault of the program.
    if (old->added_ticks == old->write_ticks)
        GTEST_SKIP() << "this system tells a file's creation time as its last write (Wine on a Unix file system)";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const auto full = [this](const std::string& name) { return music(name); };
    // The youngest write time is 30 days old, so ten days by write time leave nothing: the list is
    // the empty last line alone, and the run still counts as written. By arrival the same ten days
    // take in all four files, which the fixture has just made.
    const std::vector<Case> cases = {
        {{"--days", "10"}, "\r\n"},
        {{"--days", "10", "--time", "modified"}, "\r\n"},
        {{"--days", "10", "--time", "added"}, lines({"01 intro.mp3", "02 Song.OGG", "03 tie.mp3", "04 old.mp3"}, full)},
        {{"--time", "added", "--newest", "9"}, std::string()},  // all arrived at once: checked below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        clear_output();
        std::vector<std::string> args = {"-o", "recent.m3u", "Music"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), ExitCode::Written) << err.str();
        const std::string list = read_file(tree.path("work/recent.m3u"));
        // An empty expectation stands for "check each name by itself". It cannot be mistaken for
        // an empty playlist, which is "\r\n".
        if (!c.expected.empty()) {
            EXPECT_EQ(list, c.expected);
        } else {
            // The old write times play no part: every file is in, in whatever order they arrived.
            for (const char* name : {"01 intro.mp3", "02 Song.OGG", "03 tie.mp3", "04 old.mp3"})
                EXPECT_NE(list.find(music(name) + "\r\n"), std::string::npos) << list;
        }
    }
}

TEST_F(CliFixture, ExtTakesMoreEndingsAndAPassedOverEndingIsNamed) {
    tree.file("work/Music/Album/03 live.FLAC");
    tree.file("work/Music/Album/04 demo.flac");
    tree.file("work/Music/Album/05 radio.m4a");
    tree.file("work/Music/Album/notes.txt");
    const auto entries = [this](std::initializer_list<const char*> names) {
        std::string text;
        for (const char* name : names) text += music(name) + "\r\n";
        return text + "\r\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string list;
        std::string note;  // stderr
    };
    // Endings are counted without regard to case: "03 live.FLAC" and "04 demo.flac" make the 2.
    // The proposed option lists just what was passed over, so notes.txt is not mentioned.
    const std::string note_both =
        "korimba-cli: note: passed over 2 files ending in .flac and 1 in .m4a, which are not among the media types; "
        "'--ext flac,m4a' takes them too.\n";
    // The note covers the endings still left out: with --ext flac it shrinks to the one .m4a file,
    // in the singular, and with both endings it is gone. Repeating --ext adds to the earlier
    // endings instead of replacing them.
    const std::vector<Case> cases = {
        {{}, entries({"01 intro.mp3", "02 Song.OGG"}), note_both},
        {{"--ext", "flac"}, entries({"01 intro.mp3", "02 Song.OGG", "03 live.FLAC", "04 demo.flac"}),
         "korimba-cli: note: passed over 1 file ending in .m4a, which is not among the media types; "
         "'--ext m4a' takes it too.\n"},
        {{"--ext", "FLAC,.M4a"},
         entries({"01 intro.mp3", "02 Song.OGG", "03 live.FLAC", "04 demo.flac", "05 radio.m4a"}), ""},
        {{"--ext", "m4a", "--ext", "flac"},
         entries({"01 intro.mp3", "02 Song.OGG", "03 live.FLAC", "04 demo.flac", "05 radio.m4a"}), ""},
        // One of the 33 changes nothing, and "txt" is no media ending to note.
        {{"--ext", "mp3,ogg"}, entries({"01 intro.mp3", "02 Song.OGG"}), note_both},
        {{"--ext", "flac,m4a,txt"},
         entries({"01 intro.mp3", "02 Song.OGG", "03 live.FLAC", "04 demo.flac", "05 radio.m4a", "notes.txt"}), ""},
        {{"--quiet"}, entries({"01 intro.mp3", "02 Song.OGG"}), note_both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        clear_output();
        std::vector<std::string> args = {"-o", "out.m3u", "Music"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The note is information and no failure, so the exit code stays Written in the cases with
        // a note as in those without.
        EXPECT_EQ(run(args), ExitCode::Written);
        EXPECT_EQ(read_file(tree.path("work/out.m3u")), c.list);
        EXPECT_EQ(err.str(), c.note);
    }
    // A file named itself with an extra ending is kept by the clean-up too.
    clear_output();
    EXPECT_EQ(run({"-o", "one.m3u", "--ext", "flac", "Music/Album/04 demo.flac"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("work/one.m3u")), entries({"04 demo.flac"}));
}

TEST(CliParse, ExtTakesEndingsSplitByCommas) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> extensions;  // empty: refused
    };
    // A leading dot is dropped, the case is kept as typed, and a second --ext adds to the first.
    // An empty part, as after the comma in "flac,", is refused like a dot within, a slash, a blank
    // or too many characters.
    const std::vector<Case> cases = {
        {{"--ext", "flac", "x"}, {"flac"}},
        {{"--ext", ".flac,M4A", "x"}, {"flac", "M4A"}},
        {{"--ext", "opus", "--ext=wv,ape", "x"}, {"opus", "wv", "ape"}},
        {{"--ext", "", "x"}, {}},
        {{"--ext", "flac,", "x"}, {}},
        {{"--ext", "fl.ac", "x"}, {}},
        {{"--ext", "a/b", "x"}, {}},
        {{"--ext", "flac m4a", "x"}, {}},
        {{"--ext", "waytoolong", "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parse(c.args);
        if (c.extensions.empty()) {
            EXPECT_NE(parsed.error.find("'--ext' takes endings split by commas"), std::string::npos) << parsed.error;
        } else {
            EXPECT_EQ(parsed.error, "");
            EXPECT_EQ(parsed.options.extensions, c.extensions);
        }
    }
}

#ifdef KORIMBA_HAVE_TAGLIB
// A WAV file of `seconds` seconds of silence (8 kHz, mono, 8 bits), tagged
// with TagLib where `artist` or `title` is given.
void write_wav(const std::string& path, int seconds, const std::string& artist = {}, const std::string& title = {}) {
    // Appends a number with its lowest byte first, as WAV files store them: 8000 is 0x1F40 and
    // becomes the bytes 40 1F 00 00 when four are asked for.
    const auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    // One byte per sample and 8000 samples a second: three seconds are 24000 bytes. The length
    // that the tests expect in a playlist follows from this number.
    const std::uint32_t data = 8000u * static_cast<std::uint32_t>(seconds);
    std::string bytes = "RIFF";
    // The size counts what follows this field: 4 bytes "WAVE", 24 for the format block with its
    // header, and 8 for the header of the data, which makes 36, plus the data itself.
    le(bytes, 36 + data, 4);
    bytes += "WAVEfmt ";
    le(bytes, 16, 4);
    le(bytes, 1, 2);     // PCM
    le(bytes, 1, 2);     // mono
    le(bytes, 8000, 4);  // samples a second
    le(bytes, 8000, 4);  // bytes a second
    le(bytes, 1, 2);
    le(bytes, 8, 2);
    bytes += "data";
    le(bytes, data, 4);
    // Samples of 8 bits are unsigned in a WAV file, so silence is the middle value 0x80 and not
    // zero.
    bytes.append(data, '\x80');
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on the disk before TagLib opens it below.
    std::ofstream(path, std::ios::binary) << bytes;
    // Leaves before TagLib touches the file, so that a file meant to be bare has no tag at all
    // instead of an empty one.
    if (artist.empty() && title.empty()) return;
    TagLib::FileRef file(path.c_str());
    ASSERT_FALSE(file.isNull()) << path;
    // The encoding is named because TagLib takes a std::string for Latin-1 otherwise, and the
    // accented letters would be stored wrongly.
    if (!artist.empty()) file.tag()->setArtist(TagLib::String(artist, TagLib::String::UTF8));
    if (!title.empty()) file.tag()->setTitle(TagLib::String(title, TagLib::String::UTF8));
    ASSERT_TRUE(file.save()) << path;
}

// Beside the fixture's two empty files, which no tag reader can read: WAV
// files with both tags, a title alone, and none.
struct ExtendedFixture : CliFixture {
    // Three lengths and three states of the tags. The title of the second file holds a line break,
    // which would split its #EXTINF line in two if it were written as it is.
    ExtendedFixture() {
        write_wav(tree.path("work/Music/Album/03 tagged.wav"), 3, "Ann", "Bright, Light");
        write_wav(tree.path("work/Music/Album/04 title.wav"), 2, "", "Only \u00e9t\u00e9\nTitle");
        write_wav(tree.path("work/Music/Album/05 bare.wav"), 1);
    }
};

TEST_F(ExtendedFixture, ExtendedWritesEachEntrysLengthAndTitleBeforeIt) {
    const auto full = [this](const std::string& name) { return music(name); };
    const auto url = [this](const std::string& name) { return file_url(music(name)); };
    const auto relative = [](const std::string& name) { return "Album/" + name; };
    // Builds the expected extended playlist from pairs of information and file name: the header
    // once, then for each pair the #EXTINF line right before its entry, and the empty line at the
    // end. The form applies to the entry alone; length and title are the same in all three forms.
    const auto lines = [](std::initializer_list<std::pair<std::string, std::string>> entries,
                          const std::function<std::string(std::string)>& form) {
        std::string text = "#EXTM3U\r\n";
        for (const auto& [info, name] : entries) text += "#EXTINF:" + info + "\r\n" + form(name) + "\r\n";
        return text + "\r\n";
    };
    // A file whose length cannot be read gets -1, and one without a title gets its name without
    // the ending. Artist and title are joined by " - "; a title alone stands by itself, with its
    // line break turned into a blank.
    const std::initializer_list<std::pair<std::string, std::string>> all = {
        {"-1,01 intro", "01 intro.mp3"},
        {"-1,02 Song", "02 Song.OGG"},
        {"3,Ann - Bright, Light", "03 tagged.wav"},
        {"2,Only \u00e9t\u00e9 Title", "04 title.wav"},
        {"1,05 bare", "05 bare.wav"},
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"full paths", {"Music"}, lines(all, full)},
        {"with --urls", {"--urls", "Music"}, lines(all, url)},
        {"with --relative", {"--relative", "Music"}, lines(all, relative)},
        {"a file named itself", {"Music/Album/03 tagged.wav"}, lines({{"3,Ann - Bright, Light", "03 tagged.wav"}}, full)},
        {"with --newest", {"--newest", "1", "Music"}, lines({{"2,Only \u00e9t\u00e9 Title", "04 title.wav"}}, full)},
        {"without --extended", {"--m3u", "Music"}, std::string()},
    };
    const std::int64_t now = std::time(nullptr);
    // These four are a day old and "04 title.wav" an hour, so that --newest 1 has one clear
    // answer. Without set times the files would all have been written at nearly the same moment.
    for (const char* name : {"01 intro.mp3", "02 Song.OGG", "03 tagged.wav", "05 bare.wav"})
        TempTree::set_write_time(music(name), now - 86400);
    TempTree::set_write_time(music("04 title.wav"), now - 3600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_output();
        std::vector<std::string> args = {"-o", "Music/recent.m3u"};
        // The case without an expected text is the one run without --extended; it is checked below
        // for holding no line of the extended format.
        if (!c.expected.empty()) args.push_back("--extended");
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), ExitCode::Written) << err.str();
        const std::string list = read_file(tree.path("work/Music/recent.m3u"));
        if (c.expected.empty()) {
            EXPECT_EQ(list.find("#EXT"), std::string::npos) << list;
        } else {
            EXPECT_EQ(list, c.expected);
        }
    }
}
// A list long enough that its #EXTINF lines are made in parts: each still
// stands before its own entry, and an entry left out takes none with it.
TEST_F(CliFixture, ExtendedLinesOfALongListEachStandBeforeTheirOwnEntry) {
    constexpr int kFiles = 2600;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "work/Many/%04d x.mp3", i);
        tree.file(name);
    }
    // This name sorts right before "1300 x.mp3", in the middle of the list, and is left out for
    // its line break. If its #EXTINF line stayed behind, all pairs after it would be shifted by
    // one line.
    tree.file("work/Many/1300 broken\nname.mp3");
    EXPECT_EQ(run({"-o", "many.m3u", "--extended", "Many"}), ExitCode::WrittenPartly) << err.str();
    std::istringstream list(read_file(tree.path("work/many.m3u")));
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    // getline() removes the "\n" and leaves the "\r", which is why the expected lines here end in
    // "\r".
    EXPECT_EQ(line, "#EXTM3U\r");
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d x", i);
        ASSERT_TRUE(std::getline(list, line)) << name;
        // Stops at the first wrong line: one shifted pair makes the following ones wrong too, and
        // 1300 more messages would hide the place where it began.
        ASSERT_EQ(line, std::string("#EXTINF:-1,") + name + "\r");
        ASSERT_TRUE(std::getline(list, line)) << name;
        ASSERT_EQ(line, tree.path("work/Many/") + name + ".mp3\r");
    }
    // After the last entry comes the one empty line, and then the file has to end.
    ASSERT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, "\r");
    EXPECT_FALSE(std::getline(list, line)) << line;
}
#else
TEST(CliParse, ExtendedSaysPlainlyThatThisBuildHasItNot) {
    // The option stays known to the parser in such a build, so the user reads why it cannot work
    // instead of "unknown option".
    const auto parsed = parse({"--extended", "x"});
    EXPECT_EQ(parsed.error,
              "'--extended' is not in this build of korimba-cli: it reads the tags with TagLib, which this build does "
              "not have.");
}
#endif

TEST(CliParse, ExtendedWritesThePlaylistAndNeverTheHtmlList) {
    const auto parsed = parse({"--extended", "--html", "x"});
#ifdef KORIMBA_HAVE_TAGLIB
    EXPECT_EQ(parsed.error, "'--extended' writes an extended M3U playlist; it does not go with '--html'.");
    // The conflict is judged by the format that holds once the whole line is read. The later --m3u
    // takes back --html, so no conflict is left.
    EXPECT_EQ(parse({"--html", "--m3u", "--extended", "x"}).error, "");
#else
    EXPECT_NE(parsed.error.find("not in this build"), std::string::npos) << parsed.error;
#endif
}

TEST(CliParse, NewestAndTimeTakeOnlyTheirValues) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Zero, a sign and a unit are refused for --newest, and --time wants its words in exactly this
    // spelling, capitals included. The error repeats the value as it was typed.
    const std::vector<Case> cases = {
        {{"--newest", "0", "x"}, "'--newest' needs a whole number of entries from 1 to 1000000000, not '0'."},
        {{"--newest", "-3", "x"}, "'--newest' needs a whole number of entries from 1 to 1000000000, not '-3'."},
        {{"--newest", "2k", "x"}, "'--newest' needs a whole number of entries from 1 to 1000000000, not '2k'."},
        {{"--time", "born", "x"}, "'--time' is 'added' or 'modified', not 'born'."},
        {{"--time", "Added", "x"}, "'--time' is 'added' or 'modified', not 'Added'."},
        {{"--time", "added", "--newest", "7", "x"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = parse(c.args);
        EXPECT_EQ(parsed.error, c.error);
        if (c.error.empty()) {
            EXPECT_TRUE(parsed.options.added_time);
            EXPECT_EQ(parsed.options.newest, std::optional<std::size_t>(7));
        }
    }
}

#ifndef _WIN32
// Case twins and a name that is not UTF-8 need a case-sensitive system of bytes.
TEST_F(CliFixture, EachGivenPathGivesItsEntries) {
    const std::string root = tree.folder("given");
    testing::make_given_path_tree(root);
    environment.working_folder = root;
    for (const auto& c : testing::given_path_cases()) {
        SCOPED_TRACE(c.what);
        clear_output();
        // The output lies outside the folder that is searched, so that the playlist of one round
        // cannot become a file found in the next.
        std::vector<std::string> args = {"-o", tree.path("out.m3u")};
        args.insert(args.end(), c.given.begin(), c.given.end());
        EXPECT_EQ(run(args), ExitCode::Written) << err.str();
        EXPECT_EQ(testing::playlist_entries(read_file(tree.path("out.m3u")), root), testing::sorted_entries(c));
    }
}
#endif

#ifndef _WIN32
// Permission bits, and a user without root's powers.
// A PATH or folder that exists but cannot be read is told, never taken for an empty one.
TEST_F(CliFixture, UnreadableFoldersAreWarnedAboutOnceEach) {
    tree.file("work/Music/locked/secret.mp3");
    tree.file("work/Closed/hidden.mp3");
    // The run goes on as another user, who has to get down to the two closed folders and find just
    // those shut. So the folders on the way are opened first, and the desktop is made writable
    // because the playlist is made there.
    for (const char* open : {"", "/work", "/work/Music", "/work/Music/Album", "/Desktop"})
        ::chmod((tree.root() + open).c_str(), 0755);
    ::chmod(tree.path("Desktop").c_str(), 0777);
    ::chmod(tree.path("work/Music/locked").c_str(), 0);
    ::chmod(tree.path("work/Closed").c_str(), 0);
    const std::string playlist = tree.path("Desktop/Favorites.m3u");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        ExitCode code;
        std::string err;
        bool written;
    };
    const std::string locked = tree.path("work/Music/locked");
    const Case cases[] = {
        {"a sub-folder", {"Music"}, ExitCode::WrittenPartly,
         "korimba-cli: warning: cannot read the folder '" + locked + "': Permission denied.\n", true},
        {"the only PATH", {"Closed"}, ExitCode::NotWritten,
         "korimba-cli: error: cannot search 'Closed': Permission denied.\n"
         "korimba-cli: error: none of the PATHs could be searched; nothing was written.\n",
         false},
        {"one PATH of two", {"Closed", "Music/Album"}, ExitCode::WrittenPartly,
         "korimba-cli: warning: cannot search 'Closed': Permission denied; skipped.\n", true},
        {"below a folder that may not be entered", {"Closed/hidden.mp3"}, ExitCode::NotWritten,
         "korimba-cli: error: cannot search 'Closed/hidden.mp3': Permission denied.\n"
         "korimba-cli: error: none of the PATHs could be searched; nothing was written.\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before each case: the content tells afterwards whether the run left the user's
        // list alone or wrote a new one.
        std::ofstream(playlist, std::ios::binary | std::ios::trunc) << "the user's list\r\n";
        ::chmod(playlist.c_str(), 0666);
        // Root reads every folder: the run goes without that power.
        const int code = testing::run_unprivileged([&] {
            clear_output();
            const ExitCode got = run(c.args);
            const std::string list = read_file(playlist);
            // Judges all of it in one value, since a number is what comes back from here: exit
            // code, messages, and the file. A written list must have replaced the old text without
            // naming the unreadable song; otherwise the old text must still be there unchanged.
            const bool ok = got == c.code && err.str() == c.err &&
                            (c.written ? list.find("secret") == std::string::npos && list != "the user's list\r\n"
                                       : list == "the user's list\r\n");
            if (!ok) std::fprintf(stderr, "exit %d, stderr:\n%s", static_cast<int>(got), err.str().c_str());
            return ok ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
    }
}
#endif

TEST_F(CliFixture, QuietPrintsNothingOnSuccess) {
    // The path line that a plain run prints after writing is what -q takes away.
    EXPECT_EQ(run({"-q", "-o", "out.m3u", "Music"}), ExitCode::Written);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(read_file(tree.path("work/out.m3u")).find(music("01 intro.mp3")), std::string::npos);
    // Warnings are not success: they still show.
    EXPECT_EQ(run({"-q", "-o", "out.m3u", "nowhere", "Music"}), ExitCode::WrittenPartly);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "korimba-cli: warning: 'nowhere' does not exist; skipped.\n");
}

TEST_F(CliFixture, AnHtmlOutputNamedAsAPageIsThePage) {
    for (const char* name : {"list.htm", "list.HTML", "list.m3u"}) {
        SCOPED_TRACE(name);
        clear_output();
        EXPECT_EQ(run({"--html", "-o", name, "Music"}), ExitCode::Written);
        // An ending that already means a page is kept as typed, capitals included; .m3u is
        // exchanged for .htm.
        const std::string written = std::string(name) == "list.m3u" ? "list.htm" : name;
        EXPECT_EQ(out.str(), tree.path("work/" + written) + "\n");
        EXPECT_TRUE(exists(tree.path("work/" + written)));
        // Guards against an ending added to one that is already there, as in "list.htm.htm".
        EXPECT_FALSE(exists(tree.path("work/" + written + ".htm")));
    }
}

TEST_F(CliFixture, DashAsTheOutputWritesToStandardOutput) {
    const std::string playlist = music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n";
    EXPECT_EQ(run({"-o", "-", "Music"}), ExitCode::Written);
    EXPECT_EQ(out.str(), playlist) << "the list alone, no path line";
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(exists(tree.path("work/-")));

    clear_output();
    EXPECT_EQ(run({"--html", "-o", "-", "Music"}), ExitCode::Written);
    // Searching backwards from position 0 can match at the very start alone, so this says that the
    // output begins with the page and no path line or message stands before it.
    EXPECT_EQ(out.str().rfind("<html>\r\n", 0), 0u) << out.str().substr(0, 200);
    EXPECT_NE(out.str().find(music("02 Song.OGG")), std::string::npos);
    EXPECT_FALSE(exists(tree.path("work/-.htm")));
}

TEST_F(CliFixture, RelativeEntriesStartFromTheOutputFileOrTheWorkingFolder) {
    // "/" on every system, so that a list made on Windows plays where it travels.
    const std::string sep = "/";
    const std::string album = "Album" + sep;
    EXPECT_EQ(run({"--relative", "-o", "Music/recent.m3u", "Music"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("work/Music/recent.m3u")),
              album + "01 intro.mp3\r\n" + album + "02 Song.OGG\r\n\r\n");

    clear_output();
    // With no -o the list goes to the desktop, and the entries have to climb out of it first:
    // "../work/Music/Album/...".
    EXPECT_EQ(run({"--relative", "--days", "30", "Music"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("Desktop/Favorites.m3u")),
              ".." + sep + "work" + sep + "Music" + sep + album + "01 intro.mp3\r\n" + ".." + sep + "work" + sep +
                  "Music" + sep + album + "02 Song.OGG\r\n\r\n")
        << "the default playlist on the desktop starts from the desktop";

    clear_output();
    // The ".." in the given path is resolved before the entry is made, so "Music/Album/../Album"
    // gives the same entries as "Music/Album".
    EXPECT_EQ(run({"-o", "-", "--relative", "Music/Album/../Album"}), ExitCode::Written);
    EXPECT_EQ(out.str(), "Music" + sep + album + "01 intro.mp3\r\n" + "Music" + sep + album + "02 Song.OGG\r\n\r\n")
        << "standard output has no folder: the working folder's";

    tree.folder("work/lists");
    // The "." in the output path must not count as a folder: one "../" leads out of lists/, where
    // counting both parts would give two.
    EXPECT_EQ(run({"--html", "--relative", "-o", "lists/./x.m3u", "Music"}), ExitCode::Written);
    const std::string page = read_file(tree.path("work/lists/x.htm"));
    const std::string native(1, platform::kNativeSeparator);
    // Address and shown text are made differently: the address has "/" and %20 on every system,
    // while the text has the system's own separator and a plain blank.
    EXPECT_NE(page.find("<a href=\"../Music/Album/01%20intro.mp3\">.." + native + "Music" + native + "Album" + native +
                        "01 intro.mp3</a>"),
              std::string::npos)
        << page;
}

TEST_F(CliFixture, UrlsWriteEachEntryAsAFileUrl) {
    EXPECT_EQ(run({"--urls", "-o", "Music/recent.m3u", "Music"}), ExitCode::Written);
    const std::string list = read_file(tree.path("work/Music/recent.m3u"));
    EXPECT_EQ(list, file_url(music("01 intro.mp3")) + "\r\n" + file_url(music("02 Song.OGG")) + "\r\n\r\n");
    // Three slashes: the part for a host name is empty and the path follows at once.
    EXPECT_EQ(list.rfind("file:///", 0), 0u) << list;
    EXPECT_NE(list.find("01%20intro.mp3\r\n"), std::string::npos) << list;
}

TEST_F(CliFixture, AFailedWriteOfStandardOutputIsAnError) {
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    // Calls run_cli() itself because run() would pass the fixture's working stream. With the bad
    // bit set beforehand, everything written to this stream is lost. The list was meant for
    // standard output alone, so nothing has been written anywhere.
    EXPECT_EQ(run_cli(parse({"-o", "-", "Music"}).options, environment, broken, err), ExitCode::NotWritten);
    EXPECT_NE(err.str().find("cannot write to standard output"), std::string::npos) << err.str();
}

TEST_F(CliFixture, AWrittenFileWhosePathLineIsLostIsStillWritten) {
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    const std::string written = tree.path("work/out.m3u");
    // Here the lost output is just the path line. The playlist is on the disk, so NotWritten would
    // be untrue; WrittenPartly and the warning tell a script that the name it waits for did not
    // come.
    EXPECT_EQ(run_cli(parse({"-o", "out.m3u", "Music"}).options, environment, broken, err), ExitCode::WrittenPartly);
    EXPECT_EQ(err.str(), "korimba-cli: warning: '" + written +
                             "' was written, but its path could not be printed on standard output.\n");
    EXPECT_EQ(read_file(written), music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
}

#ifndef _WIN32
TEST_F(CliFixture, EntriesLeftOutMakeTheRunPartlyWritten) {
    // In a playlist such a name would read as two entries, neither of which exists. So it is left
    // out and counted in the warning, while the other entries are written as usual.
    tree.file("work/Music/Album/two\nlines.mp3");
    EXPECT_EQ(run({"-o", "out.m3u", "Music"}), ExitCode::WrittenPartly);
    EXPECT_EQ(err.str(),
              "korimba-cli: warning: 1 entry was left out: a name with a line break cannot be a playlist line.\n");
    EXPECT_EQ(read_file(tree.path("work/out.m3u")), music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
}
#endif

// A clock that a test moves by hand.
struct DrivenClock {
    Progress::Clock::time_point now{};
    // The function refers to this object and not to a copy of the time, so that later moves are
    // seen. The clock therefore has to outlive the Progress that was given the function.
    std::function<Progress::Clock::time_point()> function() {
        return [this] { return now; };
    }
    void advance(std::chrono::milliseconds by) { now += by; }
};

// Counts how often the line was drawn. Each draw goes back to the start of the line, erases it and
// writes "searching: ". The last clearing has the same beginning without the word and is not
// counted.
std::size_t draws(const std::string& err) {
    std::size_t count = 0;
    for (std::size_t at = err.find("\r\033[Ksearching: "); at != std::string::npos;
         at = err.find("\r\033[Ksearching: ", at + 1))
        ++count;
    return count;
}

TEST(Progress, FirstDrawnAfterOneSecondThenEvery250Milliseconds) {
    using std::chrono::milliseconds;
    DrivenClock clock;
    std::ostringstream err;
    Progress progress(true, err, clock.function());
    EXPECT_EQ(progress.until_due(), milliseconds(1000));
    // A tick every 100 ms, as often as the walk's wait wakes at most.
    struct Step {
        int at_ms;
        std::size_t draws_by_then;
    };
    // The first draw is due at 1000 ms and not at 999. After 1500 the next is due at 1750, but no
    // tick comes until 1800, so it is drawn then; 1900 is too early again and 2050 is just right.
    const Step steps[] = {{0, 0}, {100, 0}, {900, 0}, {999, 0}, {1000, 1}, {1100, 1}, {1249, 1},
                          {1250, 2}, {1400, 2}, {1500, 3}, {1800, 4}, {1900, 4}, {2050, 5}};
    int at = 0;
    for (const Step& step : steps) {
        // The steps give times since the start, while the clock moves by differences: from 1000 to
        // 1100 it is advanced by 100.
        clock.advance(milliseconds(step.at_ms - at));
        at = step.at_ms;
        progress.tick(3, 7);
        EXPECT_EQ(draws(err.str()), step.draws_by_then) << "at " << step.at_ms << " ms";
    }
    // The wait is counted from the last draw itself, at 2050 ms. Counted on a fixed beat of 250
    // from the first draw, the next would be due at 2250, and this would be 200.
    EXPECT_EQ(progress.until_due(), milliseconds(250));
    clock.advance(milliseconds(100));
    EXPECT_EQ(progress.until_due(), milliseconds(150)) << "the wait wakes when the next draw is due";
    EXPECT_EQ(err.str().substr(err.str().rfind('\r')), "\r\033[Ksearching: 3 folders walked, 7 files found");
    progress.finish();
    EXPECT_EQ(err.str().substr(err.str().size() - 4), "\r\033[K") << "the line is cleared";
}

TEST(Progress, NothingIsDrawnWhenNotOnATerminal) {
    DrivenClock clock;
    std::ostringstream err;
    {
        // Lives in a block of its own, so that what it might write when it is destroyed is also in
        // the text checked afterwards. The fifty ticks cover 15 seconds, far past the first second
        // in which a terminal would see nothing either.
        Progress progress(false, err, clock.function());
        for (int i = 0; i < 50; ++i) {
            clock.advance(std::chrono::milliseconds(300));
            progress.tick(1, 1);
        }
    }
    EXPECT_EQ(err.str(), "");
}

TEST_F(CliFixture, ALongWalkShowsItsProgressOnStderrAndClearsIt) {
    // Each reading of the clock is 2 s later: the wait wakes at once and every
    // tick is due, for as long as the walk runs.
    auto now = std::make_shared<Progress::Clock::time_point>();
    // Moves the time forward and then returns it. The time is shared with the function because the
    // environment keeps the function for as long as it is used.
    environment.clock = [now] { return *now += std::chrono::seconds(2); };
    environment.progress = true;
    // Twenty folders of ten files each, as i / 10 runs from 0 to 19, to give the walk something to
    // do.
    for (int i = 0; i < 200; ++i) tree.file("work/Many/" + std::to_string(i / 10) + "/" + std::to_string(i) + ".mp3");
    EXPECT_EQ(run({"-o", "out.m3u", "Many"}), ExitCode::Written);
    const std::string e = err.str();
    // A fast walk may end before its first tick, so no draw is demanded. If there was one, the
    // line has to be gone at the end.
    if (draws(e) > 0) {
        EXPECT_EQ(e.substr(e.size() - 4), "\r\033[K") << "a drawn line is cleared before the end";
    }
    EXPECT_EQ(e.find('\n'), std::string::npos) << "nothing but the progress line: " << e;

    environment.progress = false;
    clear_output();
    EXPECT_EQ(run({"-o", "out.m3u", "Many"}), ExitCode::Written);
    EXPECT_EQ(err.str(), "") << "no progress line unless on a terminal";
}

TEST_F(CliFixture, FilesFromReadsPathsByLineOrByNul) {
    tree.file("work/Other/03 more.mp3");
    const std::string more = tree.path("work/Other/03 more.mp3");
    const std::string both =
        music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n" + more + "\r\n\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string list_file;  // written to work/list when not empty
    };
    const Case cases[] = {
        {"lines on stdin", {"--files-from", "-"}, "Music\nOther\n", ""},
        {"NUL on stdin, no final separator", {"-0", "--files-from", "-"}, std::string("Music\0Other", 12), ""},
        {"lines from a file, empty lines skipped", {"--files-from", "list"}, "", "Music\n\nOther"},
        {"a PATH on the line as well", {"--files-from", "-", "Other"}, "Music\n", ""},
        // As Windows saves a list: CR LF, and Notepad's byte-order mark.
        {"CR LF lines on stdin", {"--files-from", "-"}, "Music\r\nOther\r\n\r\n", ""},
        {"CR LF lines after a byte-order mark", {"--files-from", "list"}, "", "\xEF\xBB\xBFMusic\r\nOther"},
        {"a byte-order mark alone on the first line", {"--files-from", "list"}, "", "\xEF\xBB\xBF\r\nMusic\nOther\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_output();
        if (!c.list_file.empty()) std::ofstream(tree.path("work/list"), std::ios::binary) << c.list_file;
        // Made anew in each round, since reading uses a stream up. The environment holds a pointer
        // to it, which is good until the end of the round and is replaced at the start of the
        // next.
        std::istringstream input(c.input);
        environment.input = &input;
        std::vector<std::string> args = {"-o", "out.m3u"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), ExitCode::Written) << err.str();
        EXPECT_EQ(read_file(tree.path("work/out.m3u")), both);
    }
#ifndef _WIN32
    // A name with a newline can come only NUL-separated (and only where names may hold one).
    tree.file("work/two\nlines/x.mp3");
    // The nine characters of the name, with its line break, and then the NUL as separator. Split
    // by lines, this would be two paths that do not exist.
    std::istringstream input(std::string("two\nlines", 9) + '\0');
    environment.input = &input;
    clear_output();
    // Its file is taken in and then left out: no playlist line can hold the line break.
    EXPECT_EQ(run({"-0", "--files-from", "-", "-o", "out.m3u"}), ExitCode::WrittenPartly) << err.str();
    EXPECT_NE(err.str().find("1 entry was left out"), std::string::npos) << err.str();
#endif

    clear_output();
    EXPECT_EQ(run({"--files-from", "no-such-list", "-o", "out.m3u"}), ExitCode::NotWritten);
    // The list is named with its full path, so the user sees in which folder it was looked for.
    // The reason comes from the same function that the program's messages use, since its wording
    // differs between systems.
    EXPECT_EQ(err.str(), "korimba-cli: error: cannot read the PATH list '" + tree.path("work/no-such-list") +
                             "': " + platform::error_text(ENOENT) + ". Nothing was written.\n");
    // Two empty lines are two skipped lines and no path: the run must not take an empty name for
    // the working folder and search that.
    std::istringstream empty("\n\n");
    environment.input = &empty;
    clear_output();
    EXPECT_EQ(run({"--files-from", "-", "-o", "out.m3u"}), ExitCode::NotWritten);
    EXPECT_EQ(err.str(), "korimba-cli: error: no PATH given, and standard input holds none. Nothing was written.\n");
}

// A stream of one byte for ever, as /dev/zero is.
class EndlessBytes : public std::streambuf {
public:
    // The whole buffer is offered for reading at once. The pointers go into bytes_, which is built
    // before the body of the constructor runs.
    explicit EndlessBytes(char byte) : bytes_(4096, byte) { setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size()); }

protected:
    // Called when the buffer has been read: it offers the same bytes again, so the end of the
    // stream never comes. The byte is converted by to_int_type() so that no value of it can be
    // taken for the end-of-file mark.
    int_type underflow() override {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
        return traits_type::to_int_type(bytes_.front());
    }

private:
    std::string bytes_;
};

// Both separators end at the same bound: NULs (empty PATHs) as soon as one
// long line, from standard input and from a file.
TEST_F(CliFixture, APathListThatNeverEndsIsRefusedAtTheBound) {
    // Lowered so that the test is quick; the same number has to appear in the message.
    environment.most_list_bytes = 100000;
    const std::string file = tree.path("work/list");
    // One byte past the bound, which is the smallest file that has to be refused.
    std::ofstream(file, std::ios::binary) << std::string(100001, '\0');
    struct Case {
        const char* name;
        char byte;
        std::vector<std::string> args;
        std::string shown;
    };
    const Case cases[] = {
        {"NULs", '\0', {"-0", "--files-from", "-"}, "on standard input"},
        {"one long line", 'a', {"--files-from", "-"}, "on standard input"},
        {"a file", '\0', {"-0", "--files-from", "list"}, "'" + file + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_output();
        EndlessBytes bytes(c.byte);
        std::istream input(&bytes);
        environment.input = &input;
        // With a stream that has no end, returning at all is half of the proof: the reader has to
        // stop at the bound and cannot wait for the whole list first.
        EXPECT_EQ(run(c.args), ExitCode::NotWritten);
        EXPECT_EQ(err.str(), "korimba-cli: error: the PATH list " + c.shown +
                                 " goes on past 100000 bytes, more than any list of paths holds. Nothing was written.\n");
    }
}

TEST_F(CliFixture, AListedPathHoldingANulIsSkippedWithAWarning) {
    // Newline-separated lists can hold a NUL byte; no file name can.
    const std::string line = std::string("t1") + '\0' + music("01 intro.mp3");
    std::istringstream input(line + "\nMusic\n");
    environment.input = &input;
    EXPECT_EQ(run({"--files-from", "-", "-o", "out.m3u"}), ExitCode::WrittenPartly) << err.str();
    EXPECT_EQ(read_file(tree.path("work/out.m3u")), music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
    EXPECT_EQ(err.str(), "korimba-cli: warning: 't1?" + music("01 intro.mp3") +
                             "' holds a NUL byte, which no file name can; skipped.\n");
}

#ifndef _WIN32
TEST_F(CliFixture, APlantedLinkInASharedFolderIsRefusedWithItsReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "the link is planted as another user";
    ::chmod(tree.root().c_str(), 0755);
    const std::string shared = tree.folder("shared");
    ::chmod(shared.c_str(), 01777);
    // Lies outside the shared folder and is writable for root, so a run that followed the link
    // would overwrite it and the last check would see that.
    const std::string victim = tree.folder("elsewhere") + "/passwd";
    std::ofstream(victim) << "root:x:0:0::/root:/bin/sh\n";
    const std::string link = shared + "/list.m3u";
    // Planted without root's powers, so that the link belongs to another user: its owner is what
    // the refusal depends on.
    ASSERT_EQ(korimba::testing::run_unprivileged([&] { return ::symlink(victim.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);
    EXPECT_EQ(run({"-o", link, "Music"}), ExitCode::NotWritten);
    EXPECT_EQ(err.str(), "korimba-cli: error: cannot write '" + link +
                             "': it is another user's link or file in a folder open to all users, so it is neither "
                             "followed nor replaced. Nothing was written.\n");
    EXPECT_EQ(read_file(victim), "root:x:0:0::/root:/bin/sh\n");
}

// The cases of a link or FIFO planted by another user in a folder open to
// all, as root; each is refused with the planted reason, nothing written.
TEST_F(CliFixture, WhatAnotherUserPlantedInASharedFolderIsNeverWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "the links and the FIFO are planted as another user";
    ::chmod(tree.root().c_str(), 0755);
    const std::string shared = tree.folder("shared");
    ::chmod(shared.c_str(), 01777);
    const std::string victims = tree.folder("home/victim");
    std::ofstream(victims + "/secret") << "theirs\n";
    (void)::chown(victims.c_str(), 1, 1);
    (void)::chown((victims + "/secret").c_str(), 1, 1);
    // The linked folder stands in the middle of an output path and not at its end, so the folders
    // on the way have to be looked at too. Both things are made without root's powers and so
    // belong to someone else.
    ASSERT_EQ(korimba::testing::run_unprivileged([&] {
                  return ::symlink(victims.c_str(), (shared + "/sub").c_str()) == 0 &&
                                 ::mkfifo((shared + "/fifo.m3u").c_str(), 0666) == 0
                             ? 0
                             : 1;
              }),
              0);
    // A reader on the FIFO, as a planter would keep one.
    const int reader = ::open((shared + "/fifo.m3u").c_str(), O_RDONLY | O_NONBLOCK);
    // With a reader present the FIFO would take the list, so the refusal that follows can come
    // just from who made it and where, not from the lack of a reader.
    ASSERT_GE(reader, 0);
    struct Case {
        std::vector<std::string> args;
        std::string refused;
    };
    const Case cases[] = {
        {{"-o", shared + "/sub/secret", "Music"}, shared + "/sub/secret"},
        {{"--html", "-o", shared + "/sub/x.htm", "Music"}, shared + "/sub/x.htm"},
        {{"-o", shared + "/fifo.m3u", "Music"}, shared + "/fifo.m3u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        clear_output();
        EXPECT_EQ(run(c.args), ExitCode::NotWritten);
        EXPECT_EQ(err.str(), "korimba-cli: error: cannot write '" + c.refused +
                                 "': it is another user's link or file in a folder open to all users, so it is "
                                 "neither followed nor replaced. Nothing was written.\n");
    }
    char c;
    // Zero bytes means the end of the stream: nothing is in the FIFO and nobody has it open for
    // writing.
    EXPECT_EQ(::read(reader, &c, 1), 0) << "the list reached the FIFO's reader";
    ::close(reader);
    EXPECT_EQ(read_file(victims + "/secret"), "theirs\n");
    // The one file that was there before is still alone, so neither x.htm nor some unfinished file
    // was left behind in the linked folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victims), std::filesystem::directory_iterator{}), 1);
}

TEST_F(CliFixture, AFifoThatNobodyReadsIsRefusedAtOnce) {
    // Made by the user who runs the program, so the refusal is about the missing reader and has
    // its own message, unlike the one for another user's FIFO.
    ASSERT_EQ(::mkfifo(tree.path("work/fifo.m3u").c_str(), 0644), 0);
    const std::string expected = "korimba-cli: error: cannot write '" + tree.path("work/fifo.m3u") +
                                 "': it is a FIFO that no program reads from. The old file, if any, is unchanged.\n";
    // In a child: a run that waits for a reader would never end.
    const auto said = korimba::testing::run_in_child_within(std::chrono::seconds(60), [&]() -> std::string {
        if (run({"-o", "fifo.m3u", "Music"}) != ExitCode::NotWritten) return "written: " + err.str();
        return err.str() == expected ? "" : err.str();
    });
    ASSERT_TRUE(said.has_value()) << "the run waited for a reader";
    EXPECT_EQ(*said, "");
}

// /dev/stdout, /dev/stderr and /dev/fd/N are streams the run already has: the
// list goes to them as to "-", so a log they append to keeps what it held.
TEST_F(CliFixture, TheRunsOwnStreamsNamedAsTheOutputAreWrittenAsStandardOutputIs) {
    const std::string playlist = music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n";
    std::ostringstream list_output;
    // Kept apart from out, so that the test can tell the list from the messages: the list has to
    // arrive here while out stays empty.
    environment.list_output = &list_output;
    EXPECT_EQ(run({"-o", "/dev/stdout", "Music"}), ExitCode::Written);
    EXPECT_EQ(list_output.str(), playlist);
    EXPECT_EQ(out.str(), "") << "the list alone, no path line";
    EXPECT_FALSE(exists(tree.path("work/stdout")));

    const std::string log = tree.path("log");
    std::ofstream(log) << "keep\n";
    // Asks for the first free number from 60 up, so that the name /dev/fd/N is not one of the
    // three standard streams. The file is open for appending, which the copy shares with the
    // original.
    const int fd = ::fcntl(::open(log.c_str(), O_WRONLY | O_APPEND), F_DUPFD_CLOEXEC, 60);
    ASSERT_GE(fd, 0);
    const std::string name = "/dev/fd/" + std::to_string(fd);
    clear_output();
    // Two runs write to the same open descriptor, the second with relative entries. The log must
    // hold its old line, then the first list, then the second: the run may neither empty the file
    // nor replace it.
    EXPECT_EQ(run({"-q", "-o", name, "Music"}), ExitCode::Written) << err.str();
    EXPECT_EQ(run({"--relative", "-o", name, "Music"}), ExitCode::Written) << err.str();
    ::close(fd);
    // Relative entries start from the working folder, as for "-".
    EXPECT_EQ(read_file(log), "keep\n" + playlist + "Music/Album/01 intro.mp3\r\nMusic/Album/02 Song.OGG\r\n\r\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CliFixture, APipeNamedAsTheOutputGetsTheListAlone) {
    const std::string fifo = tree.path("work/pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string list = music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n";
    for (const bool html : {false, true}) {
        SCOPED_TRACE(html ? "--html" : "--m3u");
        clear_output();
        // The reader is there first: a FIFO that nobody reads is refused.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // Writer and reader are the same process here, one after the other: the list has to fit
        // into the pipe's buffer, since nobody reads until the run returns. These two entries, or
        // the small page, do so easily.
        EXPECT_EQ(run({html ? "--html" : "--m3u", "-o", "pipe", "Music"}), ExitCode::Written) << err.str();
        std::string read_back;
        char buffer[4096];
        // Reads until 0, which comes once the run has closed its end of the pipe; an end left open
        // would give -1 here, as the reader does not wait.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) read_back.append(buffer, static_cast<std::size_t>(n));
        ::close(reader);
        if (html)
            EXPECT_NE(read_back.find("<title>Korimba - pipe</title>"), std::string::npos) << read_back;
        else
            EXPECT_EQ(read_back, list);
        EXPECT_EQ(out.str(), "") << "no path line: the output went to the pipe's reader";
        EXPECT_EQ(err.str(), "");
        // With --html a name without a page ending could become pipe.htm. A pipe keeps its name,
        // and no file may appear beside it.
        EXPECT_FALSE(std::filesystem::exists(tree.path("work/pipe.htm")));
    }
}
#endif

#ifndef _WIN32
// A child process pinned to one CPU, and POSIX links.
// The walk runs on as many threads as the CPUs the process may use, a floor
// of them at least, and fewer where the open-file limit is low; the playlist
// must not depend on how many that is.
TEST_F(CliFixture, OneCpuAndAllGiveTheSamePlaylistByteForByte) {
    // Two hundred album folders with three songs and a picture each, enough work to be spread over
    // several threads in different ways.
    for (int artist = 0; artist < 40; ++artist)
        for (int album = 0; album < 5; ++album)
            for (const char* track : {"01 a.mp3", "02 B.OGG", "cover.jpg", "03 c.Wav"})
                tree.file("work/Lib/" + std::to_string(artist) + "/" + std::to_string(album) + "/" + track);
    ::symlink(tree.path("work/Lib/7").c_str(), tree.path("work/Lib/alias").c_str());
    ::symlink(tree.path("work/Music").c_str(), tree.path("work/Lib/0/outside").c_str());
    ::symlink(tree.path("work/Lib/3/1/01 a.mp3").c_str(), tree.path("work/Lib/favourite.mp3").c_str());
    ::symlink("/", tree.path("work/Lib/9/root").c_str());

    // One CPU and 32 descriptors (two workers) in a child, so that this
    // process keeps all of them (four workers or more).
    const pid_t child = ::fork();
    // Both limits are set in the child and end with it. It exits with 2 when a limit could not be
    // set and with 1 when the run failed, so the parent's message tells the two apart.
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(2);
        const rlimit few{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(2);
        ::_exit(run({"-q", "-o", tree.path("one-cpu.m3u"), "Lib"}) == ExitCode::Written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status; -1 stands for that and cannot be mistaken for
    // one.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(run({"-q", "-o", tree.path("all-cpus.m3u"), "Lib"}), ExitCode::Written) << err.str();
    const std::string all = read_file(tree.path("all-cpus.m3u"));
    EXPECT_EQ(read_file(tree.path("one-cpu.m3u")), all);
    // 600 songs, 2 from the linked folder outside, 1 linked file and the empty last line make 604
    // line ends. The link to Lib/7, which is searched anyway, and the link to the root folder add
    // nothing.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 40 * 5 * 3 + 2 + 1 + 1)
        << "each track once, the outside folder's two, the file link, the final line";
}
#endif

#ifndef _WIN32
// The real program in a child process, with the environment naming the configuration folder.
// The real program, copied into a folder it may write in (as root may in
// prefix/bin, anyone in ~/.local/bin): it reads TOVEN.ini beside itself only
// when one is there, and otherwise the one in $XDG_CONFIG_HOME/korimba/.
TEST(SettingsPlace, BesideTheProgramOnlyWhenAlreadyThere) {
    struct Case {
        const char* what;
        bool beside_program;
        const char* written;  ///< where the run's playlist goes
    };
    const Case cases[] = {
        {"none beside the program: the configuration folder's", false, "from-config.m3u"},
        {"one beside the program: that one", true, "from-beside.m3u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.file("Music/01 intro.mp3");
        tree.folder("home/Desktop");
        const std::string program = tree.folder("bin") + "/korimba-cli";
        // The place of the program decides which settings it reads, so the test needs a copy in a
        // folder of its own, where it can put a TOVEN.ini or leave it out.
        std::filesystem::copy_file(KORIMBA_CLI_PROGRAM, program);
        tree.folder("config/korimba");
        // The two settings files name different playlists. Which of them was read is then seen
        // from the playlist that appears, without asking the program.
        const auto line = [&](const char* name) { return "1,\"" + tree.path(name) + "\",0,0,1\r\n"; };
        std::ofstream(tree.path("config/korimba/TOVEN.ini"), std::ios::binary) << line("from-config.m3u");
        if (c.beside_program) std::ofstream(tree.path("bin/TOVEN.ini"), std::ios::binary) << line("from-beside.m3u");

        const pid_t child = ::fork();
        if (child == 0) {
            const std::string home = "HOME=" + tree.path("home");
            const std::string config = "XDG_CONFIG_HOME=" + tree.path("config");
            // The child gets these variables and nothing else, so that settings from the tester's
            // own environment cannot take part.
            const char* env[] = {home.c_str(), config.c_str(), "PATH=/usr/bin:/bin", nullptr};
            const std::string music = tree.path("Music");
            const char* argv[] = {program.c_str(), "-q", music.c_str(), nullptr};
            ::execve(program.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(env));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // 127 would mean that execve() itself failed, as the child returns that just when the
        // program did not start.
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(exists(tree.path(c.written)));
        EXPECT_FALSE(exists(tree.path("home/Desktop/Favorites.m3u"))) << "the defaults were used";
        // The program could write into its own folder here, but it must not make a settings file
        // there: a later start would find that one and leave the user's own aside.
        EXPECT_EQ(exists(tree.path("bin/TOVEN.ini")), c.beside_program);
    }
}
#endif

#ifndef _WIN32
// The real program in a locale whose codeset is not UTF-8, made here with
// localedef: the names found on the disk are in that codeset already and go
// into the playlist byte for byte.
TEST(NonUtf8Locale, NamesFromTheDiskAreWrittenAsTheyAre) {
    struct Case {
        const char* locale;
        const char* source;
        const char* charmap;
        std::string name;
    };
    // The second name mixes both worlds: C3 A9 would also be valid UTF-8 for "é", but the E9 at
    // its end would not. A program that guessed the encoding or converted the name would change at
    // least one of the two.
    const Case cases[] = {
        {"ja_JP.EUC-JP", "ja_JP", "EUC-JP", "\xB6\xCA\xCC\xBE.mp3"},          // 曲名.mp3
        {"en_US.ISO-8859-1", "en_US", "ISO-8859-1", "\xC3\xA9t\xE9.mp3"},  // Ã©té.mp3
    };
    TempTree tree;
    const std::string locales = tree.folder("locales");
    tree.folder("home/Desktop");
    // The C library keeps a buffer of its LOCPATH lookup for good: no leak of the program's.
    // Its name is argz_add_sep or __argz_add_sep, as the C library's symbols give it.
    const std::string suppressions = tree.path("leaks.supp");
    // Matches as a part of the function's name, so it covers both spellings.
    std::ofstream(suppressions) << "leak:argz_add_sep\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::string made = locales + "/" + c.locale;
        const std::string command = std::string("localedef -c -i ") + c.source + " -f " + c.charmap + " '" + made +
                                    "' >/dev/null 2>&1";
        (void)std::system(command.c_str());  // -c: warnings about the sources do not count
        // The result of the command was put aside, so this file is the proof that the locale was
        // made. Without it the program would run in the plain C locale and the test would show
        // nothing.
        ASSERT_TRUE(exists(made + "/LC_CTYPE")) << "localedef could not make " << c.locale
                                                << " (the package locales holds its sources)";
        const std::string song = tree.file(std::string("Music-") + c.charmap + "/" + c.name);
        const std::string music = tree.path(std::string("Music-") + c.charmap);
        const std::string output = tree.path(std::string("out-") + c.charmap + ".m3u");

        const pid_t child = ::fork();
        if (child == 0) {
            const std::string home = "HOME=" + tree.path("home");
            const std::string config = "XDG_CONFIG_HOME=" + tree.path("config");
            // Leads the C library to the locale made above, as the system itself need not have it
            // installed.
            const std::string locpath = "LOCPATH=" + locales;
            const std::string lc_all = std::string("LC_ALL=") + c.locale;
            const std::string leaks = "LSAN_OPTIONS=suppressions=" + suppressions;
            const char* env[] = {home.c_str(),   config.c_str(),        locpath.c_str(),
                                 lc_all.c_str(), leaks.c_str(), "PATH=/usr/bin:/bin", nullptr};
            const char* argv[] = {KORIMBA_CLI_PROGRAM, "-q", "-o", output.c_str(), music.c_str(), nullptr};
            ::execve(KORIMBA_CLI_PROGRAM, const_cast<char* const*>(argv), const_cast<char* const*>(env));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Compares bytes: the entry has to be the path exactly as the file was created.
        EXPECT_EQ(korimba::testing::read_bytes(output), song + "\r\n\r\n");
    }
}
#endif

// Every spelling of the options, as a case of what the parse gives.
struct SpellingCase {
    const char* what;
    std::vector<std::string> args;
    CliOptions expected;
};

// Starts from the default options and changes what the case names. Fields that a case does not
// mention are thereby expected to keep their defaults, so a side effect of one option on another
// is noticed.
CliOptions with(const std::function<void(CliOptions&)>& set) {
    CliOptions o;
    set(o);
    return o;
}

// Compares field by field, so that a failure names the one that differs. A field without a line
// here is not compared; a new option needs its line to be covered by the spelling cases.
void expect_same(const CliOptions& got, const CliOptions& expected) {
    EXPECT_EQ(got.paths, expected.paths);
    EXPECT_EQ(got.files_from, expected.files_from);
    EXPECT_EQ(got.null_separated, expected.null_separated);
    EXPECT_EQ(got.output, expected.output);
    EXPECT_EQ(got.html, expected.html);
    EXPECT_EQ(got.relative, expected.relative);
    EXPECT_EQ(got.urls, expected.urls);
    EXPECT_EQ(got.days, expected.days);
    EXPECT_EQ(got.settings, expected.settings);
    EXPECT_EQ(got.quiet, expected.quiet);
    EXPECT_EQ(got.help, expected.help);
    EXPECT_EQ(got.version, expected.version);
}

// Sets POSIXLY_CORRECT for its lifetime (getopt's permutation would stop at the first PATH).
struct PosixlyCorrect {
    // The variable tells getopt to stop at the first word that is no option. The parser has to
    // give the same result with and without it, so the tests run their cases in both states.
    PosixlyCorrect() {
#ifdef _WIN32
        ::_putenv_s("POSIXLY_CORRECT", "1");
#else
        ::setenv("POSIXLY_CORRECT", "1", 1);
#endif
    }
    // On Windows an empty value removes the variable, which does what unsetenv() does elsewhere.
    ~PosixlyCorrect() {
#ifdef _WIN32
        ::_putenv_s("POSIXLY_CORRECT", "");
#else
        ::unsetenv("POSIXLY_CORRECT");
#endif
    }
};

TEST(CliOptions, EverySpellingGivesTheSameOptions) {
    const auto paths = [](std::vector<std::string> p) { return with([&](CliOptions& o) { o.paths = p; }); };
    // In a group such as "-qoout.m3u", q is a switch and o takes the rest of the word as its
    // value. A long option may be shortened while its start fits one name alone. After "--" each
    // word is a path, a second "--" included.
    const SpellingCase cases[] = {
        {"a PATH", {"a"}, paths({"a"})},
        {"short options grouped", {"-q0", "--files-from", "-"}, with([](CliOptions& o) {
             o.quiet = true;
             o.null_separated = true;
             o.files_from = "-";
         })},
        {"a grouped short option with its value", {"-qoout.m3u", "a"}, with([](CliOptions& o) {
             o.quiet = true;
             o.output = "out.m3u";
             o.paths = {"a"};
         })},
        {"--relative, also shortened", {"--rel", "a", "--relative"}, with([](CliOptions& o) {
             o.relative = true;
             o.paths = {"a"};
         })},
        {"--urls, also shortened", {"--url", "a", "--urls"}, with([](CliOptions& o) {
             o.urls = true;
             o.paths = {"a"};
         })},
        {"a short option's value in the next word", {"-o", "out.m3u", "a"},
         with([](CliOptions& o) { o.output = "out.m3u", o.paths = {"a"}; })},
        {"a short option's value in the same word", {"-oout.m3u", "a"},
         with([](CliOptions& o) { o.output = "out.m3u", o.paths = {"a"}; })},
        {"the = forms", {"--output=out.m3u", "--days=30", "--settings=s.ini", "--files-from=list", "a"},
         with([](CliOptions& o) {
             o.output = "out.m3u";
             o.days = 30;
             o.settings = "s.ini";
             o.files_from = "list";
             o.paths = {"a"};
         })},
        {"a long option's value in the next word", {"--output", "out.m3u", "--days", "7", "a"},
         with([](CliOptions& o) { o.output = "out.m3u", o.days = 7, o.paths = {"a"}; })},
        {"an unambiguous start of a long option", {"--out", "x", "--qui", "a"},
         with([](CliOptions& o) { o.output = "x", o.quiet = true, o.paths = {"a"}; })},
        {"options after PATHs", {"a", "-o", "-", "b", "--html", "-q"}, with([](CliOptions& o) {
             // The paths keep the order in which they were typed, with the options taken out from
             // between them.
             o.paths = {"a", "b"};
             o.output = "-";
             o.html = true;
             o.quiet = true;
         })},
        {"\"-\" as the value of -o", {"-o", "-", "a"}, with([](CliOptions& o) { o.output = "-", o.paths = {"a"}; })},
        {"\"-\" alone is a PATH", {"-"}, paths({"-"})},
        {"\"--\" ends the options", {"a", "--", "-b", "--html", "-o"}, paths({"a", "-b", "--html", "-o"})},
        {"options before \"--\" count", {"--html", "--", "-q"},
         with([](CliOptions& o) { o.html = true, o.paths = {"-q"}; })},
        {"a second \"--\" is a PATH", {"--", "--", "a"}, paths({"--", "a"})},
        {"the last of --html and --m3u wins", {"--html", "--m3u", "a"},
         with([](CliOptions& o) { o.html = false, o.paths = {"a"}; })},
        {"the last -o wins", {"-o", "x", "-o", "y", "a"}, with([](CliOptions& o) { o.output = "y", o.paths = {"a"}; })},
        {"-0 with --files-from", {"--null", "--files-from", "list"},
         with([](CliOptions& o) { o.null_separated = true, o.files_from = "list"; })},
        {"--days 0", {"--days", "0", "a"}, with([](CliOptions& o) { o.days = 0, o.paths = {"a"}; })},
        {"--help alone", {"--help"}, with([](CliOptions& o) { o.help = true; })},
        {"-h after a PATH", {"a", "-h"}, with([](CliOptions& o) { o.help = true, o.paths = {"a"}; })},
        {"--version", {"--version"}, with([](CliOptions& o) { o.version = true; })},
    };
    for (const bool posixly_correct : {false, true}) {
        // Empty in the first round. In the second it holds the variable and takes it back at the
        // end of the round, also when a check has failed.
        std::optional<PosixlyCorrect> set;
        if (posixly_correct) set.emplace();
        for (const SpellingCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (posixly_correct ? ", POSIXLY_CORRECT set" : ""));
            const ParseResult r = parse(c.args);
            EXPECT_EQ(r.error, "");
            expect_same(r.options, c.expected);
        }
    }
}

TEST(CliOptions, EachBadCommandLineIsNamedExactly) {
    // The message has to match to the letter. In a group the letter at fault is named, so "-qx"
    // complains of "-x"; a shortened option appears with its full name, and a value given with "="
    // is left out of "unknown option". "--h" fits two names and lists both. An empty message
    // stands for a line without error.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no PATH given."},
        {{"--", "--html"}, ""},  // a PATH named "--html": no error
        {{"--frobnicate", "a"}, "unknown option '--frobnicate'."},
        {{"--frobnicate=1", "a"}, "unknown option '--frobnicate'."},
        {{"-x", "a"}, "unknown option '-x'."},
        {{"-xq", "a"}, "unknown option '-x'."},
        {{"-qx", "a"}, "unknown option '-x'."},
        {{"a", "-q0x", "--files-from", "-"}, "unknown option '-x'."},
        {{"a", "-o"}, "option '-o' needs a value."},
        {{"a", "-qo"}, "option '-o' needs a value."},
        {{"a", "--output"}, "option '--output' needs a value."},
        {{"a", "--out"}, "option '--output' needs a value."},
        {{"--files-from"}, "option '--files-from' needs a value."},
        {{"--html=yes", "a"}, "option '--html' takes no value."},
        {{"--quiet=1", "a"}, "option '--quiet' takes no value."},
        {{"--h", "a"}, "option '--h' is ambiguous: '--html', '--help'."},
        {{"--days", "-3", "a"}, "'--days' needs a whole number of days from 0 to 3650000, not '-3'."},
        {{"--days", "ten", "a"}, "'--days' needs a whole number of days from 0 to 3650000, not 'ten'."},
        {{"--days=", "a"}, "'--days' needs a whole number of days from 0 to 3650000, not ''."},
        {{"--days", "3650001", "a"}, "'--days' needs a whole number of days from 0 to 3650000, not '3650001'."},
        {{"-0", "a"}, "'-0' says how '--files-from FILE' separates its PATHs; give that option too."},
        {{"--urls", "a", "--relative"},
         "'--relative' and '--urls' do not go together: players read a relative address differently (mpv as a "
         "path, VLC as an address), so no such entry plays in both; give one of them."},
    };
    for (const bool posixly_correct : {false, true}) {
        std::optional<PosixlyCorrect> set;
        if (posixly_correct) set.emplace();
        for (const auto& [args, message] : cases) {
            // Joins the words for the trace, as most cases have no name of their own and the
            // command line is what identifies them.
            std::string line;
            for (const auto& a : args) line += " " + a;
            SCOPED_TRACE(line + (posixly_correct ? ", POSIXLY_CORRECT set" : ""));
            EXPECT_EQ(parse(args).error, message);
        }
    }
}

#ifdef _WIN32
// `-o "D:\music\" D:\music\sub` reaches the program as -o and `D:\music" D:\music\sub`.
TEST(CliOptions, AWindowsFileValueWithAKeptQuoteIsExplainedAndSlashQuestionMarkIsHelp) {
    // Begins within the quoted value, since the value itself comes before it. The advice repeats
    // the part before the kept quote, "D:\music", in the two ways of writing it that work.
    const std::string hint = "', which holds a double quote, as no Windows name can (a \"\\\" just before a closing "
                             "quote keeps the quote in the name: write \"D:\\music\" or \"D:\\music\\\\\").";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-o", "D:\\music\" D:\\music\\sub"}, "'--output' was given 'D:\\music\" D:\\music\\sub" + hint},
        {{"--files-from", "D:\\music\" a"}, "'--files-from' was given 'D:\\music\" a" + hint},
        {{"--settings=D:\\music\"", "a"}, "'--settings' was given 'D:\\music\"" + hint},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(parse(args).error, message);
    }
    // "/?" asks for help wherever it stands among the words, first or after a path. After "--" it
    // is a path like any other, which is checked below.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/?"}, {"a", "/?", "-o", "x.m3u"}}) {
        const ParseResult r = parse(args);
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.options.help);
    }
    const ParseResult after_the_end = parse({"--", "/?"});
    EXPECT_FALSE(after_the_end.options.help);
    EXPECT_EQ(after_the_end.options.paths, std::vector<std::string>{"/?"});
}
#endif

TEST(CliOptions, HelpTellsEveryOptionAndExitStatusOfTheTable) {
    const std::string help = help_text("korimba-cli");
    for (const OptionSpec& opt : option_table()) {
        // Rebuilds the start of the option's line in the help: the short name and a comma, or
        // blanks of the same width so that the long names stand in one column.
        std::string names = opt.short_name != '\0' ? std::string("  -") + opt.short_name + ", --" : "      --";
        names += std::string(opt.long_name);
        if (!opt.value.empty()) names += " " + std::string(opt.value);
        // The line break in front and the two blanks behind make sure that the option has a line
        // of its own; its name in another option's description would not do.
        EXPECT_NE(help.find("\n" + names + "  "), std::string::npos) << names;
    }
    for (const ExitStatusSpec& status : exit_status_table())
        EXPECT_NE(help.find("\n  " + std::to_string(status.code) + "  "), std::string::npos) << status.code;
    // The statuses the program returns are those the table tells.
    EXPECT_EQ(exit_status_table().size(), 4u);
    for (const ExitCode code : {ExitCode::Written, ExitCode::NotWritten, ExitCode::BadUsage, ExitCode::WrittenPartly})
        EXPECT_TRUE(std::any_of(exit_status_table().begin(), exit_status_table().end(),
                                [&](const ExitStatusSpec& s) { return s.code == static_cast<int>(code); }));
}

TEST(Printable, ShowsControlCharactersAsQuestionMarks) {
    // Line break, escape and tab each become one "?". What follows the escape stays as plain text:
    // without the escape byte a terminal no longer takes "[31m" for a command.
    EXPECT_EQ(printable("a\nb\x1b[31m\tc"), "a?b?[31m?c");
    EXPECT_EQ(printable("曲.mp3"), "曲.mp3");
}

}  // namespace
}  // namespace korimba::cli
