/*
 * Checks the text of relative paths, first alone and then in the files that use them. A table runs
 * relative_path over both path styles, and a page test passes its results to html_page as links.
 * The last two tests run whole sessions over a temporary tree and compare the bytes written to a
 * playlist, an HTML list and a stream. The style is an argument in the first two tests, so their
 * Windows cases run on every system, while the session tests use the native style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileBytes.h"
#include "SessionFixture.h"
#include "core/output/HtmlPage.h"
#include "core/output/RelativePath.h"

namespace korimba {
namespace {

using testing::read_bytes;

// One row of the table: `expected` is how `entry` reads from `folder`, and `what` is printed when
// the row fails.
struct RelativeCase {
    const char* what;
    PathStyle style;
    std::string entry;
    std::string folder;  // the playlist's folder
    std::string expected;
};

// Where both paths share a root, the result climbs out of `folder` to the last common folder and
// then descends. From "/m/Lists" to "/m/Albums/x.mp3" the common folder is "/m", so one ".."
// leaves "Lists" and "Albums/x.mp3" follows. Where no relative path exists, as between two drives,
// the entry comes back unchanged.
const std::vector<RelativeCase>& relative_cases() {
    // A hex escape takes in every hex digit that follows it, so a name added after one must not go
    // on with 0-9 or a-f. Here "/", "." or the closing quote ends each escape.
    static const std::vector<RelativeCase> cases = {
        {"same folder", PathStyle::Posix, "/m/x.mp3", "/m", "x.mp3"},
        {"deeper", PathStyle::Posix, "/m/Albums/a/x.mp3", "/m", "Albums/a/x.mp3"},
        {"sibling", PathStyle::Posix, "/m/Albums/x.mp3", "/m/Lists", "../Albums/x.mp3"},
        {"parent of the parent", PathStyle::Posix, "/m/x.mp3", "/m/Lists/new", "../../x.mp3"},
        {"the root as the folder", PathStyle::Posix, "/m/x.mp3", "/", "m/x.mp3"},
        {"a file in the root", PathStyle::Posix, "/x.mp3", "/m", "../x.mp3"},
        {"a shared start of a name is no shared folder", PathStyle::Posix, "/music2/x.mp3", "/music",
         "../music2/x.mp3"},
        {"blanks stay as they are", PathStyle::Posix, "/m/Other one /y .mp3", "/m", "Other one /y .mp3"},
        {"bytes that are not UTF-8", PathStyle::Posix, "/m/lat\xE9/x\xFF.mp3", "/m/lat\xE9", "x\xFF.mp3"},
        {"letter case counts", PathStyle::Posix, "/M/x.mp3", "/m", "../M/x.mp3"},
        {"\"..\" in the folder is taken in the text", PathStyle::Posix, "/m/x.mp3", "/m/link/../Lists/./", "../x.mp3"},
        {"\"..\" in the entry too", PathStyle::Posix, "/m/a/../x.mp3", "/m", "x.mp3"},
        {"the folder itself", PathStyle::Posix, "/m", "/m", "."},
        {"a colon is a character", PathStyle::Posix, "/m/C:x.mp3", "/m", "C:x.mp3"},
        {"an entry without a root stays", PathStyle::Posix, "x.mp3", "/m", "x.mp3"},
        {"a folder without a root reaches nothing", PathStyle::Posix, "/m/x.mp3", "", "/m/x.mp3"},

        {"same drive, deeper", PathStyle::Windows, R"(C:\Music\Albums\x.mp3)", R"(C:\Music)", R"(Albums\x.mp3)"},
        {"same drive, sibling", PathStyle::Windows, R"(C:\Music\Albums\x.mp3)", R"(C:\Music\Lists)",
         R"(..\Albums\x.mp3)"},
        {"drive and names in another case", PathStyle::Windows, R"(c:\music\x.mp3)", R"(C:\Music\Lists)", R"(..\x.mp3)"},
        {"another drive stays absolute", PathStyle::Windows, R"(D:\Music\x.mp3)", R"(C:\Lists)", R"(D:\Music\x.mp3)"},
        {"a drive's root as the folder", PathStyle::Windows, R"(C:\x.mp3)", R"(C:\)", "x.mp3"},
        {"slashes separate too", PathStyle::Windows, "C:/Music/a b/x.mp3", R"(C:\Music)", R"(a b\x.mp3)"},
        {"a folder entry keeps its backslash", PathStyle::Windows, R"(D:\Music\)", R"(D:\)", R"(Music\)"},
        {"same share", PathStyle::Windows, R"(\\srv\share\a\x.mp3)", R"(\\srv\share\lists)", R"(..\a\x.mp3)"},
        {"another share stays absolute", PathStyle::Windows, R"(\\srv\other\x.mp3)", R"(\\srv\share)",
         R"(\\srv\other\x.mp3)"},
        {"a share seen from a drive stays absolute", PathStyle::Windows, R"(\\srv\share\x.mp3)", R"(C:\)",
         R"(\\srv\share\x.mp3)"},
        {"a drive without a root stays", PathStyle::Windows, "C:x.mp3", R"(C:\)", "C:x.mp3"},
        {"a root without a drive stays", PathStyle::Windows, R"(\x.mp3)", R"(C:\)", R"(\x.mp3)"},
    };
    return cases;
}

TEST(RelativePath, EachCase) {
    for (const RelativeCase& c : relative_cases())
        EXPECT_EQ(relative_path(c.entry, c.folder, c.style), c.expected) << c.what;
}

TEST(RelativePath, TheHtmlListLinksWhereTheEntryIsWrittenAndNamesItsFolderFromTheFullPath) {
    HtmlPageInput input;
    input.title = "recent.htm";
    input.charset = "UTF-8";
    input.entries = {"/m/Albums/a b#1.mp3", "/m/x.mp3"};
    // Links are made from the entries in the same order, so both lists have to be replaced
    // together, as the Windows half below does.
    input.links = relative_paths(input.entries, "/m/Lists", PathStyle::Posix);
    input.style = PathStyle::Posix;
    const std::string page = html_page(input);
    // Only the address is escaped: the blank becomes %20 and "#" becomes %23, since a bare "#"
    // would start a fragment. The visible text keeps both characters.
    EXPECT_NE(page.find("<a href=\"../Albums/a%20b%231.mp3\">../Albums/a b#1.mp3</a>"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"../x.mp3\">../x.mp3</a>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td nowrap><small><B>Albums</B></small></td></tr>"), std::string::npos)
        << "the folder column names the file's own folder";
    // Both entries can be reached from "/m/Lists", so neither link may fall back to an absolute
    // file address.
    EXPECT_EQ(page.find("file:"), std::string::npos);

    input.style = PathStyle::Windows;
    input.entries = {R"(C:\m\Albums\x.mp3)", R"(D:\y.mp3)"};
    input.links = relative_paths(input.entries, R"(C:\m\Lists)", PathStyle::Windows);
    const std::string windows_page = html_page(input);
    // The address takes forward slashes while the visible text keeps the backslashes of the
    // Windows path.
    EXPECT_NE(windows_page.find("<a href=\"../Albums/x.mp3\">..\\Albums\\x.mp3</a>"), std::string::npos);
    // No relative path leads from C: to D:, so the entry stays absolute and its address becomes a
    // file URL.
    EXPECT_NE(windows_page.find("<a href=\"file:///D:/y.mp3\">D:\\y.mp3</a>"), std::string::npos);
}

struct RelativeRun : testing::SessionFixture {
    // A run of korimba-cli's kind with `choices`, over the folder "Albums".
    void run(RunChoices choices) {
        // `choices` is this function's own copy, so flags set here don't reach the caller; a test
        // that starts a second session sets them again.
        choices.never_ask = true;
        choices.relative = true;
        session.start(SettingsUse::ReadIfPresent, 1000, std::move(choices));
        // "Albums" is completed from the tree's root, which stands in for the working folder.
        session.take_command_line({"Albums"}, tree.root());
    }
};

TEST_F(RelativeRun, ThePlaylistAndTheHtmlListStartFromTheirOwnFolder) {
    tree.file("Albums/x.mp3");
    tree.file("Albums/deep/y z.mp3");
    RunChoices choices;
    // "Lists" lies beside "Albums", so every expected path begins with one "..".
    choices.output_path = tree.folder("Lists") + platform::kNativeSeparator + "recent.m3u";
    run(choices);
    const std::string sep = "/";  // on every system
    const std::string up = std::string("..") + sep + "Albums" + sep;
    // "deep" sorts before "x.mp3", and an empty line closes the playlist. The blank in "y z.mp3"
    // is written as it is here, but as %20 in the HTML list.
    EXPECT_EQ(read_bytes(tree.path("Lists/recent.m3u")), up + "deep" + sep + "y z.mp3\r\n" + up + "x.mp3\r\n\r\n");

    testing::RecordingView html_view;
    Session html(html_view, environment());
    // The output path still ends in "recent.m3u"; the page is nevertheless read from "recent.htm",
    // so this also checks that the format decides the extension.
    choices.format = OutputFormat::HtmlList;
    choices.never_ask = true;
    choices.relative = true;
    html.start(SettingsUse::ReadIfPresent, 1000, std::move(choices));
    html.take_command_line({"Albums"}, tree.root());
    const std::string page = read_bytes(tree.path("Lists/recent.htm"));
    EXPECT_NE(page.find("<a href=\"../Albums/deep/y%20z.mp3\">"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"../Albums/x.mp3\">"), std::string::npos) << page;
}

TEST_F(RelativeRun, AStreamStartsFromItsFolderAndAnotherDriveStaysAbsolute) {
    tree.file("Albums/x.mp3");
    struct Case {
        const char* what;
        std::string folder;
        std::string expected;
    };
    std::vector<Case> cases = {{"the working folder", tree.root(), "Albums/x.mp3\r\n\r\n"}};
#ifdef _WIN32
    // The tree is on one drive; no relative path reaches it from another.
    const char other = (tree.root()[0] | 0x20) == 'q' ? 'R' : 'Q';
    // Setting bit 0x20 makes an ASCII letter lower case ('Q' 0x51 becomes 'q' 0x71), so a tree on
    // Q: in either case gets R: and any other drive gets Q:. The expected line is then the full
    // path.
    cases.push_back({"another drive", std::string(1, other) + ":\\Lists", tree.path("Albums/x.mp3") + "\r\n\r\n"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the session because the writer holds a reference to it.
        std::string written;
        testing::RecordingView v;
        Session s(v, environment());
        RunChoices choices;
        // A stream has no path to take a folder from, so the folder that entries are written
        // relative to is given as the last member.
        choices.output_stream = RunChoices::Stream{"-",
                                                   whole_file_writer([&written](const std::string&, std::string_view bytes) {
                                                       // The bytes arrive as a view, so they are copied
                                                       // out. Assignment keeps only the latest call, which
                                                       // means the comparison below expects the whole text
                                                       // in one piece.
                                                       written = bytes;
                                                       return platform::WriteResult{};
                                                   }),
                                                   c.folder};
        choices.never_ask = true;
        choices.relative = true;
        s.start(SettingsUse::ReadIfPresent, 1000, std::move(choices));
        s.take_command_line({"Albums"}, tree.root());
        EXPECT_EQ(written, c.expected);
    }
}

}  // namespace
}  // namespace korimba
