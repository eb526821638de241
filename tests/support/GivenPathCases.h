#pragma once
// One table of given paths and the playlist entries they must give, run
// through korimba-cli and through the window alike: both hand the paths to
// the same session, so both must list the same files under the same names.
//
// The tree holds names that differ only in case side by side, a folder whose
// name ends in a blank beside one without it, and a name that is not UTF-8.

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace korimba::testing {

struct GivenPathCase {
    const char* what;
    std::vector<std::string> given;    ///< relative to the tree, which is the working folder
    std::vector<std::string> entries;  ///< the playlist's lines, relative to the tree
};

/// Makes the cases' tree below `root` (which exists); every file is written now.
inline void make_given_path_tree(const std::string& root) {
    const char* folders[] = {"lib", "lib/Music", "lib/Music/sub", "lib/music", "Album", "Album ", "Solo "};
    for (const char* f : folders) ::mkdir((root + "/" + f).c_str(), 0755);
    const char* files[] = {"lib/Music/Upper.mp3", "lib/Music/sub/deep.mp3", "lib/music/lower.mp3", "song.mp3",
                           "SONG.MP3",           "Album/plain.mp3",        "Album /blank.mp3",    "Solo /only.mp3",
                           "lat\xE9.wav"};
    for (const char* f : files) std::ofstream(root + "/" + f, std::ios::binary).flush();
}

inline const std::vector<GivenPathCase>& given_path_cases() {
    static const std::vector<GivenPathCase> cases = {
        {"the exact name wins over its case twin", {"lib/music"}, {"lib/music/lower.mp3"}},
        {"its twin, named exactly", {"lib/Music"}, {"lib/Music/Upper.mp3", "lib/Music/sub/deep.mp3"}},
        {"no exact name: case ignored, the smallest by bytes", {"lib/MUSIC"},
         {"lib/Music/Upper.mp3", "lib/Music/sub/deep.mp3"}},
        {"a file named exactly", {"song.mp3"}, {"song.mp3"}},
        {"a file's case twin named exactly", {"SONG.MP3"}, {"SONG.MP3"}},
        {"a file inside the lower-case twin", {"lib/music/lower.mp3"}, {"lib/music/lower.mp3"}},
        {"one folder in two spellings is listed once", {"lib/Music", "./lib/Music"},
         {"lib/Music/Upper.mp3", "lib/Music/sub/deep.mp3"}},
        {"'..' resolved in the text", {"lib/Music/sub/../Upper.mp3"}, {"lib/Music/Upper.mp3"}},
        {"a trailing separator adds no folder line", {"lib/Music/"},
         {"lib/Music/Upper.mp3", "lib/Music/sub/deep.mp3"}},
        {"repeated separators", {"lib//Music///sub"}, {"lib/Music/sub/deep.mp3"}},
        {"a trailing blank is part of the name", {"Album "}, {"Album /blank.mp3"}},
        {"its sibling without the blank", {"Album"}, {"Album/plain.mp3"}},
        {"a trailing blank without a sibling", {"Solo "}, {"Solo /only.mp3"}},
        {"a name that is not UTF-8", {"lat\xE9.wav"}, {"lat\xE9.wav"}},
    };
    return cases;
}

/// The entries of `playlist` below `root`, relative to it and sorted by bytes
/// (the order is the sort's own business, tested elsewhere); a line outside
/// `root`, or a playlist without its final empty line, gives "!" + the line.
inline std::vector<std::string> playlist_entries(const std::string& playlist, const std::string& root) {
    std::vector<std::string> entries;
    if (playlist.size() < 2 || playlist.compare(playlist.size() - 2, 2, "\r\n") != 0) return {"!" + playlist};
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = playlist.find("\r\n", pos);
        const std::string line = playlist.substr(pos, end - pos);
        pos = end + 2;
        if (pos == playlist.size()) break;  // the final empty line
        if (line.compare(0, root.size() + 1, root + "/") == 0)
            entries.push_back(line.substr(root.size() + 1));
        else
            entries.push_back("!" + line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

/// A case's entries sorted by bytes, as playlist_entries gives them.
inline std::vector<std::string> sorted_entries(const GivenPathCase& c) {
    std::vector<std::string> entries = c.entries;
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace korimba::testing
