#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>

#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "TempTree.h"

namespace korimba::cli {
namespace {

using korimba::testing::TempTree;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A file's bytes with its identity and last write: a file replaced or
// rewritten, even with the same bytes, differs.
struct Snapshot {
    std::string bytes;
    ino_t inode = 0;
    std::int64_t write_seconds = 0;
    long write_nanoseconds = 0;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
        return os << "[" << s.bytes.size() << " bytes, inode " << s.inode << ", written " << s.write_seconds
                  << "." << s.write_nanoseconds << "]";
    }
};

Snapshot snapshot(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {read_file(path), st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

ParseResult parse(std::vector<std::string> args) {
    args.insert(args.begin(), "korimba-cli");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return parse_cli_options(static_cast<int>(args.size()), argv.data());
}

struct CliFixture : ::testing::Test {
    TempTree tree;
    CliEnvironment environment;
    std::ostringstream out, err;

    CliFixture() {
        environment.working_folder = tree.folder("work");
        environment.desktop_folder = tree.folder("Desktop");
        environment.settings_path = tree.path("config/TOVEN.ini");
        tree.file("work/Music/Album/01 intro.mp3");
        tree.file("work/Music/Album/02 Song.OGG");
        tree.file("work/Music/Album/cover.jpg");
    }

    ExitCode run(std::vector<std::string> args) {
        const auto parsed = parse(std::move(args));
        EXPECT_EQ(parsed.error, "");
        return run_cli(parsed.options, environment, out, err);
    }
    std::string music(const std::string& name) const { return tree.path("work/Music/Album/" + name); }
};

TEST_F(CliFixture, WritesFavoritesOnTheDesktopAndPrintsItsPath) {
    EXPECT_EQ(run({"Music"}), ExitCode::Written);
    const std::string playlist = tree.path("Desktop/Favorites.m3u");
    EXPECT_EQ(out.str(), playlist + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(read_file(playlist), music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
    EXPECT_FALSE(exists(environment.settings_path)) << "the settings are never written";
}

TEST_F(CliFixture, HtmlWithAnOutputFileWritesTheHtmBesideIt) {
    EXPECT_EQ(run({"--html", "-o", "lists/x.m3u", "Music"}), ExitCode::NotWritten) << "no folder lists/";
    tree.folder("work/lists");
    err.str("");
    EXPECT_EQ(run({"--html", "-o", "lists/x.m3u", "Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(tree.path("work/lists/x.htm")));
    EXPECT_FALSE(exists(tree.path("work/lists/x.m3u")));
    EXPECT_NE(read_file(tree.path("work/lists/x.htm")).find("<title>Korimba - x.htm</title>\r\n"), std::string::npos);
}

TEST_F(CliFixture, MissingPathsAreWarnedAboutAndSkipped) {
    EXPECT_EQ(run({"-o", "out.m3u", "nowhere", "Music"}), ExitCode::WrittenSomeMissing);
    EXPECT_EQ(err.str(), "korimba-cli: warning: 'nowhere' does not exist; skipped.\n");
    EXPECT_EQ(read_file(tree.path("work/out.m3u")),
              music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
}

// Whatever names the output file, a batch of only missing PATHs must leave
// every file alone: an empty list written there would wipe the user's list.
TEST_F(CliFixture, WritesNothingWhenNoPathExists) {
    tree.folder("config");
    const std::string given_settings = tree.path("config/given.ini");
    const std::string kept = tree.path("work/kept.m3u");
    const auto line = [](const std::string& use_save_path, const std::string& path) {
        return use_save_path + ",\"" + path + "\",0,1,1\r\n";
    };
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
    const std::vector<std::string> present = {"work/out.m3u", "work/out.htm", "work/kept.m3u", "work/kept.htm",
                                              "Desktop/Favorites.m3u", "Desktop/Favorites.htm"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(given_settings.c_str());
        ::unlink(environment.settings_path.c_str());
        if (c.settings != Settings::None)
            std::ofstream(c.settings == Settings::Given ? given_settings : environment.settings_path,
                          std::ios::binary)
                << c.settings_line;
        std::vector<Snapshot> before;
        for (const auto& relative : present) {
            const std::string full = tree.path(relative);
            std::ofstream(full, std::ios::binary) << "keep me: " << relative << "\r\n";
            TempTree::set_write_time(full, 946684800);  // a rewrite, even with the same bytes, shows
            before.push_back(snapshot(full));
        }
        const std::string settings_before =
            read_file(c.settings == Settings::Given ? given_settings : environment.settings_path);
        out.str("");
        err.str("");

        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"nowhere", "gone/deeper.mp3", "no\x1bwhere"});
        EXPECT_EQ(run(args), ExitCode::NotWritten);
        EXPECT_EQ(err.str(),
                  "korimba-cli: error: 'nowhere' does not exist.\n"
                  "korimba-cli: error: 'gone/deeper.mp3' does not exist.\n"
                  "korimba-cli: error: 'no?where' does not exist.\n"
                  "korimba-cli: error: none of the PATHs exists; nothing was written.\n");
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
        EXPECT_NE(read_file(tree.path(c.target)).find(music("02 Song.OGG")), std::string::npos);
    }
}

TEST_F(CliFixture, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    EXPECT_EQ(run({"-o", tree.path("no-such-folder/out.m3u"), "Music"}), ExitCode::NotWritten);
    EXPECT_NE(err.str().find("cannot write '" + tree.path("no-such-folder/out.m3u") + "': "), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST_F(CliFixture, APlaylistLockedByAnotherProgramIsLeftAlone) {
    const std::string playlist = tree.file("work/locked.m3u");
    std::ofstream(playlist) << "old";
    // A child process holds the lock, as another program would.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(playlist.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        char c = 'x';
        (void)::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const ExitCode code = run({"-o", "locked.m3u", "Music"});
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(code, ExitCode::NotWritten);
    EXPECT_EQ(read_file(playlist), "old");
    EXPECT_NE(err.str().find("is in use"), std::string::npos) << err.str();
}

TEST_F(CliFixture, ReadsTheSettingsButOptionsWin) {
    tree.folder("config");
    const std::string stored = tree.path("work/stored.m3u");
    std::ofstream(environment.settings_path, std::ios::binary) << "1,\"" << stored << "\",1,0,0\r\n";
    const std::string before = read_file(environment.settings_path);

    EXPECT_EQ(run({"Music"}), ExitCode::Written);  // the settings: designated path, HTML
    EXPECT_TRUE(exists(tree.path("work/stored.htm")));

    EXPECT_EQ(run({"--m3u", "Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(stored));

    EXPECT_EQ(run({"--m3u", "-o", "other.m3u", "Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(tree.path("work/other.m3u")));
    EXPECT_EQ(read_file(environment.settings_path), before);
}

TEST_F(CliFixture, BrokenSettingsAreWarnedAboutAndTheDefaultsUsed) {
    tree.folder("config");
    std::ofstream(environment.settings_path, std::ios::binary) << "x,\"/nowhere/list.m3u\"\r\n";
    EXPECT_EQ(run({"Music"}), ExitCode::Written);
    EXPECT_TRUE(exists(tree.path("Desktop/Favorites.m3u")));
    EXPECT_NE(err.str().find("warning: the settings '" + environment.settings_path + "'"), std::string::npos)
        << err.str();
}

TEST_F(CliFixture, DaysMovesTheThreshold) {
    TempTree::set_write_time(music("01 intro.mp3"), 946684800);  // 2000-01-01
    EXPECT_EQ(run({"-o", "recent.m3u", "Music"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("work/recent.m3u")), music("02 Song.OGG") + "\r\n\r\n");
    EXPECT_EQ(run({"--days", "100000", "-o", "all.m3u", "Music"}), ExitCode::Written);
    EXPECT_EQ(read_file(tree.path("work/all.m3u")),
              music("01 intro.mp3") + "\r\n" + music("02 Song.OGG") + "\r\n\r\n");
}

TEST(CliOptions, ParsesEveryOption) {
    const auto r = parse({"-q", "--html", "--days", "30", "-o", "x.m3u", "--settings", "s.ini", "a", "--", "-b"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.quiet);
    EXPECT_EQ(r.options.html, true);
    EXPECT_EQ(r.options.days, 30);
    EXPECT_EQ(r.options.output, "x.m3u");
    EXPECT_EQ(r.options.settings, "s.ini");
    EXPECT_EQ(r.options.paths, (std::vector<std::string>{"a", "-b"}));
    EXPECT_EQ(parse({"--html", "--m3u", "a"}).options.html, false) << "the last one wins";
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
}

TEST(CliOptions, RejectsBadCommandLines) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no PATH given."},
        {{"--frobnicate", "a"}, "unknown option '--frobnicate'."},
        {{"-x", "a"}, "unknown option '-x'."},
        {{"a", "-o"}, "option '-o' needs a value."},
        {{"--days", "-3", "a"}, "'--days' needs a whole number of days from 0 up, not '-3'."},
        {{"--days", "ten", "a"}, "'--days' needs a whole number of days from 0 up, not 'ten'."},
    };
    for (const auto& [args, message] : cases) EXPECT_EQ(parse(args).error, message);
}

TEST(Printable, ShowsControlCharactersAsQuestionMarks) {
    EXPECT_EQ(printable("a\nb\x1b[31m\tc"), "a?b?[31m?c");
    EXPECT_EQ(printable("曲.mp3"), "曲.mp3");
}

}  // namespace
}  // namespace korimba::cli
