/*
 * Checks the text a list gets for one media path: the full path, a path relative to a base folder,
 * a file URL or a relative URL reference. A table pairs each path, base and form with the exact
 * expected line and is run through list_entry; a second test sends several paths through
 * list_entries. The last test takes its cases from FileUrlCases.h and holds file_url and
 * list_entry's URL form to the same answer. Each case passes its path style along, so the expected
 * text does not depend on the system the tests run on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileUrlCases.h"
#include "core/output/FileUrl.h"
#include "core/output/ListEntry.h"

namespace korimba {
namespace {

// The first flag asks for a path relative to the base, the second for URL form. A row with `{}`
// takes the defaults, which must leave the full path unchanged.
constexpr EntryForm kRelative{true, false};
constexpr EntryForm kUrl{false, true};
constexpr EntryForm kRelativeUrl{true, true};

struct EntryCase {
    const char* what;
    PathStyle style;
    std::string path;
    // The folder the relative forms start from. When it is empty there is nothing to be relative
    // to, and "/M/#x.mp3" comes back whole, without a "./".
    std::string base;
    EntryForm form;
    std::string line;
};

const std::vector<EntryCase>& entry_cases() {
    // Built on the first call and handed out by reference, so the strings are made once and stay
    // valid for the whole run.
    static const std::vector<EntryCase> cases = {
        {"a full path stays as it is", PathStyle::Posix, "/M/#1 Record/x.mp3", "/M", {}, "/M/#1 Record/x.mp3"},
        {"a plain name", PathStyle::Posix, "/M/Other/x.mp3", "/M", kRelative, "Other/x.mp3"},
        // An M3U reader takes a line starting with "#" for a comment.
        {"\"#\" first", PathStyle::Posix, "/M/#1 Record/01 Feel.mp3", "/M", kRelative, "./#1 Record/01 Feel.mp3"},
        {"\"#\" later", PathStyle::Posix, "/M/Other/#1.mp3", "/M", kRelative, "Other/#1.mp3"},
        {"\"#\" after \"..\"", PathStyle::Posix, "/M/#1.mp3", "/M/Lists", kRelative, "../#1.mp3"},
        // Players strip leading blanks.
        {"a blank first", PathStyle::Posix, "/M/ Intro/a.mp3", "/M", kRelative, "./ Intro/a.mp3"},
        {"a tab first", PathStyle::Posix, "/M/\tTab.mp3", "/M", kRelative, "./\tTab.mp3"},
        {"a blank later", PathStyle::Posix, "/M/Other/ a.mp3", "/M", kRelative, "Other/ a.mp3"},
        // A ":" in the first name reads as a scheme or a drive.
        {"an address's scheme", PathStyle::Posix, "/M/http:x.mp3", "/M", kRelative, "./http:x.mp3"},
        {"a drive's letter", PathStyle::Posix, "/M/C:x.mp3", "/M", kRelative, "./C:x.mp3"},
        {"a colon in a folder's name", PathStyle::Posix, "/M/a:b/c.mp3", "/M", kRelative, "./a:b/c.mp3"},
        {"a colon after the first name", PathStyle::Posix, "/M/a/b:c.mp3", "/M", kRelative, "a/b:c.mp3"},
        {"bytes that are not UTF-8 stay", PathStyle::Posix, "/M/lat\xE9/x.mp3", "/M", kRelative, "lat\xE9/x.mp3"},
        {"a backslash is a POSIX name's own", PathStyle::Posix, "/M/a\\b.mp3", "/M", kRelative, "a\\b.mp3"},
        {"no relative path from no folder", PathStyle::Posix, "/M/#x.mp3", "", kRelative, "/M/#x.mp3"},

        // Windows reads "/" as well, and a list made there then plays elsewhere.
        {"Windows: \"/\" between names", PathStyle::Windows, R"(C:\M\Albums\a b\x.mp3)", R"(C:\M)", kRelative,
         "Albums/a b/x.mp3"},
        {"Windows: \"..\" too", PathStyle::Windows, R"(C:\M\Albums\x.mp3)", R"(C:\M\Lists)", kRelative,
         "../Albums/x.mp3"},
        {"Windows: \"#\" first", PathStyle::Windows, R"(C:\M\#1 Record\x.mp3)", R"(C:\M)", kRelative,
         "./#1 Record/x.mp3"},
        {"Windows: a blank first", PathStyle::Windows, R"(C:\M\ Intro\a.mp3)", R"(C:\M)", kRelative,
         "./ Intro/a.mp3"},
        {"Windows: a folder entry keeps its mark", PathStyle::Windows, R"(C:\M\Albums\)", R"(C:\M)", kRelative,
         "Albums/"},
        {"Windows: another drive stays whole", PathStyle::Windows, R"(D:\y.mp3)", R"(C:\M)", kRelative, R"(D:\y.mp3)"},
        {"Windows: another share stays whole", PathStyle::Windows, R"(\\srv\b\y.mp3)", R"(\\srv\a)", kRelative,
         R"(\\srv\b\y.mp3)"},

        {"a URL", PathStyle::Posix, "/M/#1 Record/x.mp3", "/M", kUrl, "file:///M/%231%20Record/x.mp3"},
        {"Windows: a URL", PathStyle::Windows, R"(C:\M\a b.mp3)", R"(C:\M)", kUrl, "file:///C:/M/a%20b.mp3"},
        // As the HTML list's relative links: a reference with nothing left to misread.
        {"a relative reference", PathStyle::Posix, "/M/#1 Record/x.mp3", "/M", kRelativeUrl, "%231%20Record/x.mp3"},
        {"a relative reference, \":\"", PathStyle::Posix, "/M/http:x.mp3", "/M/L", kRelativeUrl, "../http%3Ax.mp3"},
        {"Windows: a relative reference", PathStyle::Windows, R"(C:\M\a b\x.mp3)", R"(C:\M)", kRelativeUrl,
         "a%20b/x.mp3"},
        {"Windows: another drive's URL", PathStyle::Windows, R"(D:\y z.mp3)", R"(C:\M)", kRelativeUrl,
         "file:///D:/y%20z.mp3"},
    };
    return cases;
}

TEST(ListEntry, EachKindOfNameInEachForm) {
    // The loop goes on after a failed row, so `what` is needed to tell which row the message
    // belongs to.
    for (const EntryCase& c : entry_cases())
        EXPECT_EQ(list_entry(c.path, c.base, c.form, c.style), c.line) << c.what;
}

TEST(ListEntry, ListEntriesKeepsTheOrder) {
    // The input is deliberately unsorted: "#a" would sort before "b", so a sorting list_entries
    // would fail here. "/x.mp3" lies outside the base and must climb with "..".
    const std::vector<std::string> paths = {"/M/b.mp3", "/M/#a.mp3", "/x.mp3"};
    EXPECT_EQ(list_entries(paths, "/M", kRelative, PathStyle::Posix),
              (std::vector<std::string>{"b.mp3", "./#a.mp3", "../x.mp3"}));
}

TEST(FileUrl, EveryNameAPlainPathCarriesWrongly) {
    for (const auto& c : testing::file_url_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(file_url(c.path, c.style), c.url);
        // The base is empty because the URL form starts from the root of the path and needs no
        // folder to be relative to.
        EXPECT_EQ(list_entry(c.path, "", kUrl, c.style), c.url) << "the playlist's URL entry";
    }
}

}  // namespace
}  // namespace korimba
