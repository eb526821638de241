/*
 * Checks how a uri-list, as a drag or the clipboard delivers it, becomes local paths. Each case
 * passes a whole list and compares the paths in order, so an entry that yields no path must vanish
 * without disturbing its neighbours.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collection/UriList.h"

namespace korimba {
namespace {

using Paths = std::vector<std::string>;

TEST(UriList, DecodesLocalFileUrisToBytes) {
    struct Case {
        const char* what;
        std::string list;
        Paths paths;
    };
    // Decoding works on bytes: %E9 becomes the single byte E9, valid UTF-8 or not. A bare "?" or
    // "#" is cut before decoding, which is why %3F and %23 survive as part of the name.
    const Case cases[] = {
        {"two files in order, CR LF", "file:///m/b.ogg\r\nfile:///m/a.mp3\r\n", {"/m/b.ogg", "/m/a.mp3"}},
        {"LF only, no final line break", "file:///m/a.mp3\nfile:///m/b.ogg", {"/m/a.mp3", "/m/b.ogg"}},
        {"a name that is not UTF-8", "file:///m/lat%E9.wav\r\n", {"/m/lat\xE9.wav"}},
        {"UTF-8 and blanks encoded", "file:///m/%E6%9B%B2%20x.mp3", {"/m/\xE6\x9B\xB2 x.mp3"}},
        {"encoded ? and # are part of the name", "file:///m/a%3F%23.mp3", {"/m/a?#.mp3"}},
        {"a bare ? or # ends the path", "file:///m/a.mp3?x=1\r\nfile:///m/b.mp3#t", {"/m/a.mp3", "/m/b.mp3"}},
        {"a % without two hex digits stands for itself", "file:///m/100%.mp3\r\nfile:///m/%zz", {"/m/100%.mp3", "/m/%zz"}},
        {"localhost, the own host, and the short form",
         "file://localhost/a\r\nfile://LocalHost/b\r\nfile://box/c\r\nfile:/d\r\nFILE:///e",
         {"/a", "/b", "/c", "/d", "/e"}},
        {"comments and empty lines", "# a comment\r\n\r\nfile:///a\r\n", {"/a"}},
        {"other schemes and hosts are no local file",
         "smb://server/share/a.mp3\r\nrecent:///x\r\nhttps://example.invalid/a.mp3\r\nfile://other/a\r\n"
         "file://\r\nfile:relative\r\n/plain/path\r\n",
         {}},
        {"a NUL byte cannot be in a path", "file:///m/a%00b.mp3\r\nfile:///m/ok.mp3", {"/m/ok.mp3"}},
        {"an encoded separator is a separator", "file:///m%2Fa.mp3", {"/m/a.mp3"}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(local_paths_in_uri_list(c.list, "box"), c.paths) << c.what;
}

}  // namespace
}  // namespace korimba
