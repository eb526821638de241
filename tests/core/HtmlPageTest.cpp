/*
 * Checks the HTML list page byte for byte against text written out by hand, and the folder names,
 * file addresses and escaping that go into its rows. Many of the page tests start from page_of,
 * whose title, charset and footer are already written into kHead and kClosing, so these three have
 * to change together. The long-page tests drive write_html_page directly, with one callback that
 * makes a row and another that takes the finished pieces, and compare the joined pieces with the
 * page that html_page returns for the same entries. The path tests call folder_name and file_url
 * on their own, with the path style given, so they run alike on every system.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "FileUrlCases.h"
#include "core/output/HtmlPage.h"

namespace korimba {
namespace {

using testing::line_diff;

// The "&" in the author and in the home page's query shows that both texts and addresses are
// escaped: kClosing has "&amp;" in each place.
const Footer kFooter{"Made with Korimba", "dev@korimba.invalid", "Korimba & co", "https://korimba.invalid/?a=1&b=2"};

// Compared exactly, so the CRLF line ends and the blank line count as well. "list.htm" and "UTF-8"
// are the values page_of sets.
const std::string kHead =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
    "<title>Korimba - list.htm</title>\r\n"
    "\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#A7E0FF\">\r\n"
    "<DIV align = Center><B><Font size=5>メディアファイルの検索結果</Font></B><br><br>\r\n"
    "<table border=\"3\" width=\"90%\" cellspacing=\"1\">\r\n"
    "<tr>\r\n"
    "<tr>\r\n"
    "<td width=\"5%\"><font color=red><small>No</small></font></td>\r\n"
    "<td width=\"80%\" nowrap checked=\"false\"><font color=navy><small>ファイル名</small></font></td>\r\n"
    "<td width=\"65%\" nowrap checked=\"false\"><font color=navy><small>フォルダ名</small></font></td></tr>\r\n";

// Begins with the line end that follows the last row, or the head when there are no rows. Its
// texts are those of kFooter after escaping.
const std::string kClosing =
    "\r\n"
    "</table></DIV>\r\n"
    "<p align=\"right\"><small><B>Korimba</B></small><br>\r\n"
    "<small><B>Made with Korimba <a href=\"mailto:dev@korimba.invalid\">Korimba &amp; co</a></B></small><br>\r\n"
    "<small><B>NonSupportHP : <a href=\"https://korimba.invalid/?a=1&amp;b=2\">どうでもいいかな</a></B></small></p>\r\n"
    "</body>\r\n"
    "</html>\r\n";

HtmlPageInput page_of(std::vector<std::string> entries) {
    HtmlPageInput input;
    input.title = "list.htm";
    input.charset = "UTF-8";
    input.entries = std::move(entries);
    input.footer = kFooter;
    input.style = PathStyle::Posix;  // the entries below are POSIX paths on every system
    return input;
}

TEST(HtmlPage, AnEmptyListIsTheHeadAndTheClosingPart) {
    const std::string page = html_page(page_of({}));
    EXPECT_EQ(page, kHead + kClosing) << line_diff(kHead + kClosing, page);
}

TEST(HtmlPage, TwoEntriesGiveTwoNumberedRowGroupsWithEscapedTextsAndFileUrls) {
    // The same name is written in two ways: percent-encoded in the address, where "&" is %26, and
    // HTML-escaped in the visible text, where it is &amp;. A "%" stays as it is in the text but
    // becomes %25 in the address.
    const std::string rows =
        "<tr>\r\n"
        "<td nowrap><font color=deeppink><small>1</small></font></td>\r\n"
        "<td nowrap><small><B>a&amp;b &lt;live&gt;.mp3</B></small></td>\r\n"
        "<td nowrap><small><B>Pop</B></small></td></tr>\r\n"
        "<tr><td colspan=\"3\"><small><a href=\"file:///music/Pop/a%26b%20%3Clive%3E.mp3\">"
        "/music/Pop/a&amp;b &lt;live&gt;.mp3</a></small></td>\r\n"
        "</tr>\r\n"
        "<tr>\r\n"
        "<td nowrap><font color=deeppink><small>2</small></font></td>\r\n"
        "<td nowrap><small><B>x &quot;#1&quot; 100%.ogg</B></small></td>\r\n"
        "<td nowrap><small><B>music</B></small></td></tr>\r\n"
        "<tr><td colspan=\"3\"><small><a href=\"file:///music/x%20%22%231%22%20100%25.ogg\">"
        "/music/x &quot;#1&quot; 100%.ogg</a></small></td>\r\n"
        "</tr>\r\n";
    const std::string expected = kHead + rows + kClosing;
    const std::string page = html_page(page_of({"/music/Pop/a&b <live>.mp3", "/music/x \"#1\" 100%.ogg"}));
    EXPECT_EQ(page, expected) << line_diff(expected, page);
}

TEST(HtmlPage, ALongPageComesInPiecesOfWholeLinesWithTheSameBytes) {
    // Enough rows for several pieces; each row group written out by hand.
    const std::string entry = "/music/Pop/a&b <live>.mp3";
    // One row group here is 319 bytes with a one-digit number, so dividing by 300 gives rows
    // enough for the three pieces expected below.
    const std::size_t count = 3 * kHtmlPiece / 300;
    std::string rows;
    for (std::size_t k = 1; k <= count; ++k)
        rows += "<tr>\r\n<td nowrap><font color=deeppink><small>" + std::to_string(k) +
                "</small></font></td>\r\n"
                "<td nowrap><small><B>a&amp;b &lt;live&gt;.mp3</B></small></td>\r\n"
                "<td nowrap><small><B>Pop</B></small></td></tr>\r\n"
                "<tr><td colspan=\"3\"><small><a href=\"file:///music/Pop/a%26b%20%3Clive%3E.mp3\">"
                "/music/Pop/a&amp;b &lt;live&gt;.mp3</a></small></td>\r\n"
                "</tr>\r\n";
    const std::string expected = kHead + rows + kClosing;

    std::vector<std::string> pieces;
    // The input gives only the head and the footer; its own entry list is empty, and the rows come
    // from count and the callback. The callback can ignore the index because all rows are alike
    // but for their number.
    write_html_page(
        page_of({}), count, [&entry](std::size_t) { return HtmlRow{entry, entry, std::nullopt}; },
        [&pieces](std::string_view piece) {
            // Copies the text, so the checks below don't depend on the view outliving this call.
            pieces.emplace_back(piece);
            return true;
        });
    std::string page;
    for (const auto& piece : pieces) {
        EXPECT_TRUE(piece.ends_with("\r\n"));
        // A piece may pass kHtmlPiece to finish a line or a row; 1024 bytes leave ample room for a
        // row group of some 320.
        EXPECT_LT(piece.size(), kHtmlPiece + 1024);
        page += piece;
    }
    EXPECT_GE(pieces.size(), 3u);
    EXPECT_EQ(page, expected) << line_diff(expected, page);
    // The page made in one go from a real entry list must have the same bytes as the one handed
    // out in pieces.
    EXPECT_EQ(html_page(page_of(std::vector<std::string>(count, entry))), expected);
}

TEST(HtmlPage, RowsMadeOnSeveralThreadsGiveTheSamePageInPiecesOfWholeLines) {
    // Numbers of every width, names to escape, and one row longer than a piece.
    std::vector<std::string> entries;
    // Row numbers run from 1 to 12000, so they are one to five digits wide.
    for (std::size_t i = 0; i < 12000; ++i)
        entries.push_back("/音楽/Artist " + std::to_string(i % 97) + "/" + std::to_string(i) + " a&b <c>.mp3");
    // This name alone is twice a piece's length, and it is written in the name cell, the address
    // and the link's text.
    entries[7000] = "/long/" + std::string(2 * kHtmlPiece, 'x') + ".mp3";
    // Called from several threads at once. It only reads entries, which must not change until the
    // writing is done.
    const auto row = [&entries](std::size_t k) { return HtmlRow{entries[k], entries[k], std::nullopt}; };
    const std::string expected = html_page(page_of(entries));
    for (const unsigned threads : {2u, 5u, 16u}) {
        SCOPED_TRACE(threads);
        std::string page;
        std::size_t pieces = 0;
        // The sink appends to page and counts pieces without a lock, so this test needs the pieces
        // to come one at a time and in row order, whatever the number of threads.
        write_html_page(
            page_of({}), entries.size(), row,
            [&](std::string_view piece) {
                EXPECT_TRUE(piece.ends_with("\r\n"));
                // Only the long row has a run of eight "x", so only a piece holding part of it may
                // go past the limit.
                EXPECT_TRUE(piece.size() <= kHtmlPiece + 1024 || piece.find("xxxxxxxx") != std::string_view::npos);
                ++pieces;
                page += piece;
                return true;
            },
            threads);
        // Comparing inside EXPECT_TRUE keeps the two very large pages out of the failure message;
        // EXPECT_EQ would print both.
        EXPECT_TRUE(page == expected) << line_diff(expected, page);
        EXPECT_GT(pieces, expected.size() / kHtmlPiece);
    }
}

TEST(HtmlPage, NoMoreIsMadeOnceTheSinkRefusesAPiece) {
    // A write that fails: the rows after the refused piece are not made.
    const std::string entry = "/music/Pop/a.mp3";
    // A row group here is at least 264 bytes, so this many rows would fill about thirteen pieces.
    // Stopping at the second leaves the count of made rows far below half.
    const std::size_t count = 10 * kHtmlPiece / 200;
    std::size_t rows = 0;
    std::size_t pieces = 0;
    write_html_page(
        page_of({}), count,
        [&](std::size_t) {
            ++rows;
            return HtmlRow{entry, entry, std::nullopt};
        },
        [&pieces](std::string_view) { return ++pieces < 2; });
    // The sink takes the first piece and refuses the second; a third call would show that the
    // refusal was passed over.
    EXPECT_EQ(pieces, 2u);
    EXPECT_LT(rows, count / 2);

    // Made side by side: at most the batch under way.
    const std::size_t more = 20000;
    // Atomic because the row callback runs on several threads at once.
    std::atomic<std::size_t> made{0};
    pieces = 0;
    write_html_page(
        page_of({}), more,
        [&](std::size_t) {
            ++made;
            return HtmlRow{entry, entry, std::nullopt};
        },
        [&pieces](std::string_view) { return ++pieces < 2; }, 4);
    EXPECT_EQ(pieces, 2u);
    // Rows of the batch under way may be made although their text is never taken, so the test
    // gives a bound, 10000 rows, and not an exact number.
    EXPECT_LT(made.load(), more / 2);
}

TEST(HtmlPage, TheTitleAndCharsetAreInserted) {
    HtmlPageInput input = page_of({});
    input.title = "<b>.htm";
    input.charset = "x-sjis";
    const std::string page = html_page(input);
    // Searching with the closing quote and line end shows that nothing follows the charset in that
    // line.
    EXPECT_NE(page.find("charset=x-sjis\">\r\n"), std::string::npos);
    EXPECT_NE(page.find("<title>Korimba - &lt;b&gt;.htm</title>\r\n"), std::string::npos);
}

struct FolderCase {
    const char* entry;
    const char* folder;
};

TEST(HtmlPage, FolderNamesInTheWindowsStyle) {
    const FolderCase cases[] = {
        {R"(C:\Music\Pop\a.mp3)", "Pop"},
        {R"(\\srv\share\a.mp3)", "share"},
        {R"(C:\a.mp3)", R"(:\)"},
        {R"(D:\Music\)", "ic"},
        {R"(D:\)", ""},
        {R"(\)", ""},  // no part at all: nothing to measure
    };
    for (const auto& c : cases) EXPECT_EQ(folder_name(c.entry, PathStyle::Windows), c.folder) << c.entry;
}

// The same rule with "/": in "/Music/Pop/" the last part but one is "Music", five characters, and
// the last five of "/Music/Pop" are "c/Pop". With a single part, as in "/Music/", there is nothing
// to count and the name is empty.
TEST(HtmlPage, FolderNamesInThePosixStyle) {
    const FolderCase cases[] = {
        {"/Music/Pop/a.mp3", "Pop"},
        {"//srv/share/a.mp3", "share"},
        {"/a.mp3", ""},  // no drive part before the root
        {"/Music/Pop/", "c/Pop"},
        {"/Music/", ""},
        {"/", ""},
        {"/音楽/ポップ/a.mp3", "ポップ"},  // characters, not bytes
        {"/C:/x.mp3", "C:"},       // ":" is an ordinary character
    };
    for (const auto& c : cases) EXPECT_EQ(folder_name(c.entry, PathStyle::Posix), c.folder) << c.entry;
}

TEST(HtmlPage, FileUrls) {
    EXPECT_EQ(file_url("/a b/#x?.mp3", PathStyle::Posix), "file:///a%20b/%23x%3F.mp3");
    EXPECT_EQ(file_url("/音.mp3", PathStyle::Posix), "file:///%E9%9F%B3.mp3");
    EXPECT_EQ(file_url("relative:x.mp3", PathStyle::Posix), "relative%3Ax.mp3");
    EXPECT_EQ(file_url(R"(C:\Music\a b.mp3)", PathStyle::Windows), "file:///C:/Music/a%20b.mp3");
    // The server of a share takes the host's place, so two slashes come before it; a drive has an
    // empty host and gets three.
    EXPECT_EQ(file_url(R"(\\srv\share\a.mp3)", PathStyle::Windows), "file://srv/share/a.mp3");
}

TEST(HtmlPage, LinksAreTheFileUrlsThePlaylistWritesToo) {
    for (const auto& c : testing::file_url_cases()) {
        SCOPED_TRACE(c.what);
        HtmlPageInput input;
        input.title = "Favorites.htm";
        input.charset = "UTF-8";
        input.entries = {c.path};
        input.style = c.style;
        const std::string page = html_page(input);
        // The search takes in both quotes, so an address that merely begins with the expected one
        // does not pass.
        EXPECT_NE(page.find("<a href=\"" + c.url + "\">"), std::string::npos) << page;
    }
}

TEST(HtmlPage, OddPathsKeepTheirFolderNamesAndAddresses) {
    // Doubled and trailing separators, drives without a root, bytes that are
    // not UTF-8 (each one character), and the other style's separator.
    struct Case {
        PathStyle style;
        const char* entry;
        const char* folder;
        const char* url;
    };
    // Under the Windows style "/" does not part folders, so C:/Music/Pop/a.mp3 has no folder name.
    // Of several colons only the drive's stays plain: a:b:c gives a:b%3Ac. In these literals a hex
    // escape runs on over every hex digit after it, so a new case must not put a letter from a to
    // f or a digit right behind one.
    const Case cases[] = {
        {PathStyle::Windows, R"(C:a.mp3)", "", "file:///C:a.mp3"},
        {PathStyle::Windows, R"(C:\)", "", "file:///C:/"},
        {PathStyle::Windows, R"(C:)", "", "file:///C:"},
        {PathStyle::Windows, R"(\\srv\share\)", "are", "file://srv/share/"},
        {PathStyle::Windows, R"(\\srv)", "", "file://srv"},
        {PathStyle::Windows, R"(C:/Music/Pop/a.mp3)", "", "file:///C:/Music/Pop/a.mp3"},
        {PathStyle::Windows, R"(C:\Mu/sic\Pop\a.mp3)", "Pop", "file:///C:/Mu/sic/Pop/a.mp3"},
        {PathStyle::Windows, R"(\a.mp3)", "", "/a.mp3"},
        {PathStyle::Windows, R"(D:\\x\\y.mp3)", R"(\)", "file:///D://x//y.mp3"},
        {PathStyle::Windows, R"(x\y)", "x", "x/y"},
        {PathStyle::Windows, R"(a:b:c\d.mp3)", "a:b:c", "file:///a:b%3Ac/d.mp3"},
        {PathStyle::Windows, "C:\\\xE9t\xE9\\a.mp3", "\xE9t\xE9", "file:///C:/%E9t%E9/a.mp3"},
        {PathStyle::Windows, "C:\\\xFF\xFE\\x\\a.mp3", "x", "file:///C:/%FF%FE/x/a.mp3"},
        {PathStyle::Windows, "C:\\Music\\\xE9\\\xE9\xE9x.mp3", "\xE9", "file:///C:/Music/%E9/%E9%E9x.mp3"},
        {PathStyle::Windows, R"(C:\a\b\\)", R"(\)", "file:///C:/a/b//"},
        {PathStyle::Windows, R"(\\\)", "", "file:///"},
        {PathStyle::Posix, "/Music//Pop//a.mp3", "op/", "file:///Music//Pop//a.mp3"},
        {PathStyle::Posix, "//", "", "file:////"},
        {PathStyle::Posix, "Music/a.mp3", "Music", "Music/a.mp3"},
        {PathStyle::Posix, "a.mp3", "", "a.mp3"},
        {PathStyle::Posix, "/\xFF\xFE/x/\xC3\x80\x80.mp3", "x", "file:///%FF%FE/x/%C3%80%80.mp3"},
        {PathStyle::Posix, "/x/\xC3/ab", "\xC3", "file:///x/%C3/ab"},
        {PathStyle::Posix, "/abc/d/", "c/d", "file:///abc/d/"},
        {PathStyle::Posix, "///a///b///", "/", "file://///a///b///"},
        {PathStyle::Posix, R"(/a\b/c.mp3)", R"(a\b)", "file:///a%5Cb/c.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(folder_name(c.entry, c.style), c.folder);
        EXPECT_EQ(file_url(c.entry, c.style), c.url);
    }
}

TEST(HtmlPage, EscapingCoversTheFourCharacters) {
    // The apostrophe passes through unchanged; the page's attributes that hold values stand in
    // double quotes, which it cannot end.
    EXPECT_EQ(escape_html(R"(<a href="x">&'</a>)"), "&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
}

struct FooterCase {
    const char* what;
    Footer footer;
    const char* lines;  ///< the page's footer, between the table and "</body>"
};

// A line of the footer goes away together with the <br> before it, so the last line left is
// followed directly by </p>. The blank between credit and author is there only when both are.
TEST(HtmlPage, AnEmptyFooterValueLeavesItsPartOut) {
    const FooterCase cases[] = {
        {"no contact: the author without a mail link",
         {"Made by", "", "Ann", "https://example.org/"},
         "<p align=\"right\"><small><B>Korimba</B></small><br>\r\n"
         "<small><B>Made by Ann</B></small><br>\r\n"
         "<small><B>NonSupportHP : <a href=\"https://example.org/\">どうでもいいかな</a></B></small></p>\r\n"},
        {"no home page: no home page line",
         {"Made by", "ann@example.org", "Ann", ""},
         "<p align=\"right\"><small><B>Korimba</B></small><br>\r\n"
         "<small><B>Made by <a href=\"mailto:ann@example.org\">Ann</a></B></small></p>\r\n"},
        {"neither contact nor home page (the default build): no link at all",
         {"Korimba", "", "The Korimba developers", ""},
         "<p align=\"right\"><small><B>Korimba</B></small><br>\r\n"
         "<small><B>Korimba The Korimba developers</B></small></p>\r\n"},
        {"nothing at all: the program's name alone",
         {"", "", "", ""},
         "<p align=\"right\"><small><B>Korimba</B></small></p>\r\n"},
        {"a contact without an author: the address is the link's text",
         {"", "ann@example.org", "", ""},
         "<p align=\"right\"><small><B>Korimba</B></small><br>\r\n"
         "<small><B><a href=\"mailto:ann@example.org\">ann@example.org</a></B></small></p>\r\n"},
        {"an author without a credit: no leading blank",
         {"", "", "A & B", ""},
         "<p align=\"right\"><small><B>Korimba</B></small><br>\r\n"
         "<small><B>A &amp; B</B></small></p>\r\n"},
    };
    for (const auto& c : cases) {
        HtmlPageInput input = page_of({});
        input.footer = c.footer;
        // Only the footer's lines differ from case to case; the head and the tags around them are
        // the same as for a page with kFooter.
        const std::string expected = kHead + "\r\n</table></DIV>\r\n" + c.lines + "</body>\r\n</html>\r\n";
        const std::string page = html_page(input);
        EXPECT_EQ(page, expected) << c.what << "\n" << line_diff(expected, page);
    }
}

// The values CMake was given reach the program unchanged.
TEST(HtmlPage, TheBuiltFooterIsTheConfiguredOne) {
    // The macros must come from this test's own build settings as string literals, with the same
    // values that the library was built with.
    const Footer& f = built_footer();
    EXPECT_EQ(f.credit, KORIMBA_CONFIGURED_FOOTER_CREDIT);
    EXPECT_EQ(f.contact, KORIMBA_CONFIGURED_FOOTER_CONTACT);
    EXPECT_EQ(f.author, KORIMBA_CONFIGURED_FOOTER_AUTHOR);
    EXPECT_EQ(f.homepage, KORIMBA_CONFIGURED_FOOTER_HOMEPAGE);
}

}  // namespace
}  // namespace korimba
