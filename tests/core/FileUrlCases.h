/*
 * Pairs paths with the exact, percent-encoded file URL expected for each, along with the path
 * style to read it by and words that name the case. The table is built once, on the first call of
 * file_url_cases(), and callers share it read-only.
 */
#pragma once
// Names that a plain path carries wrongly to some player, with the file URL
// that names each: one table for every writer of file URLs (the HTML list's
// links, the playlist's URL entries), so that they cannot drift apart.

#include <string>
#include <vector>

#include "core/text/PathParts.h"

namespace korimba::testing {

struct FileUrlCase {
    const char* what;
    // Decides what a backslash means: in a Posix path it is part of the name and becomes %5C, in a
    // Windows path it separates folders and becomes a slash.
    PathStyle style;
    // Raw bytes, not necessarily UTF-8: a lone byte E9 must come out as %E9.
    std::string path;
    // Hex digits are uppercase. A drive's colon stays, while one inside a name becomes %3A; a
    // share's server becomes the URL's host.
    std::string url;
};

inline const std::vector<FileUrlCase>& file_url_cases() {
    // A \x escape takes in all hex digits that follow, so a new case with a digit or a letter from
    // a to f right after one must split the literal.
    static const std::vector<FileUrlCase> cases = {
        {"\"#\" starting a folder's name", PathStyle::Posix, "/M/#1 Record/01 Feel.mp3",
         "file:///M/%231%20Record/01%20Feel.mp3"},
        {"\"#\" inside a name", PathStyle::Posix, "/M/Track #3.mp3", "file:///M/Track%20%233.mp3"},
        {"\"?\"", PathStyle::Posix, "/M/Why?.mp3", "file:///M/Why%3F.mp3"},
        {"\"%\" and two hex digits", PathStyle::Posix, "/M/%41 decoded.mp3", "file:///M/%2541%20decoded.mp3"},
        {"\"&\"", PathStyle::Posix, "/M/Rock & Roll.mp3", "file:///M/Rock%20%26%20Roll.mp3"},
        {"a leading blank", PathStyle::Posix, "/M/ Intro/a.mp3", "file:///M/%20Intro/a.mp3"},
        {"a name that reads as an address", PathStyle::Posix, "/M/http:x.mp3", "file:///M/http%3Ax.mp3"},
        {"signs of addresses", PathStyle::Posix, "/M/a+b;c=d,e'f(g)!@$.mp3",
         "file:///M/a%2Bb%3Bc%3Dd%2Ce%27f%28g%29%21%40%24.mp3"},
        {"a byte that is not UTF-8", PathStyle::Posix, "/M/lat\xE9.mp3", "file:///M/lat%E9.mp3"},
        {"Japanese", PathStyle::Posix, "/M/音楽/曲.mp3", "file:///M/%E9%9F%B3%E6%A5%BD/%E6%9B%B2.mp3"},
        {"an accent composed (NFC)", PathStyle::Posix, "/M/caf\xC3\xA9.mp3", "file:///M/caf%C3%A9.mp3"},
        {"an accent decomposed (NFD)", PathStyle::Posix, "/M/cafe\xCC\x81.mp3", "file:///M/cafe%CC%81.mp3"},
        {"an emoji", PathStyle::Posix, "/M/\xF0\x9F\x8E\xB5.mp3", "file:///M/%F0%9F%8E%B5.mp3"},
        {"a backslash is a POSIX name's own", PathStyle::Posix, "/M/a\\b.mp3", "file:///M/a%5Cb.mp3"},
        {"unreserved signs stay", PathStyle::Posix, "/M/a-b_c.d~e.mp3", "file:///M/a-b_c.d~e.mp3"},
        {"a drive", PathStyle::Windows, R"(C:\Music\#1 Record\01 Feel.mp3)",
         "file:///C:/Music/%231%20Record/01%20Feel.mp3"},
        {"a drive, Japanese", PathStyle::Windows, R"(D:\音楽\Why?.mp3)", "file:///D:/%E9%9F%B3%E6%A5%BD/Why%3F.mp3"},
        {"a share", PathStyle::Windows, R"(\\srv\share\a b&c.mp3)", "file://srv/share/a%20b%26c.mp3"},
    };
    return cases;
}

}  // namespace korimba::testing
