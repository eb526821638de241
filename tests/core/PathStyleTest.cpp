// Paths in both styles: Windows ("\", drive roots, "\\server\share") and
// POSIX. The helpers take the style as an argument, so each system checks
// both; the native style decides what the programs themselves do.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/ProgramState.h"
#include "core/collection/GivenPath.h"
#include "core/collection/MediaTypes.h"
#include "core/settings/SettingsFormat.h"
#include "core/settings/SettingsPlace.h"
#include "core/settings/SettingsRecord.h"
#include "core/text/PathParts.h"

namespace korimba {
namespace {

constexpr auto W = PathStyle::Windows;
constexpr auto P = PathStyle::Posix;

TEST(PathStyle, TheNativeStyleIsTheSystems) {
#ifdef _WIN32
    EXPECT_EQ(kNativePathStyle, W);
#else
    EXPECT_EQ(kNativePathStyle, P);
#endif
    EXPECT_EQ(path_separator(kNativePathStyle), std::string(1, separator_of(kNativePathStyle)));
}

TEST(PathStyle, RootLength) {
    const std::tuple<PathStyle, const char*, std::size_t> cases[] = {
        {W, R"(C:\Music)", 3},       {W, "C:/Music", 3},         {W, R"(C:\)", 3},
        {W, "C:", 2},                {W, "C:Music", 2},          {W, R"(\Music)", 1},
        {W, R"(\\srv\share\a)", 12}, {W, R"(\\srv\share)", 11},  {W, "//srv/share/a", 12},
        {W, "Music", 0},             {W, "", 0},                 {W, "1:x", 0},
        {P, "/Music", 1},            {P, "/", 1},                {P, "C:/Music", 0},
        {P, R"(\\srv\share)", 0},    {P, "Music", 0},            {P, "", 0},
    };
    for (const auto& [style, path, length] : cases)
        EXPECT_EQ(root_length(path, style), length) << path << (style == W ? " (Windows)" : " (POSIX)");
}

// The finder's rule for the folder it joins names to: a separator at the
// end unless there is one; the empty text is the separator alone.
TEST(PathStyle, FolderPathsEndInOneSeparator) {
    const std::tuple<PathStyle, const char*, const char*> cases[] = {
        {W, R"(C:\Music)", R"(C:\Music\)"}, {W, R"(C:\Music\)", R"(C:\Music\)"}, {W, R"(C:\)", R"(C:\)"},
        {W, R"(\\srv\share)", R"(\\srv\share\)"}, {W, "", R"(\)"},
        {W, R"(C:\Album )", R"(C:\Album \)"},  // a blank at the end is part of the name
        {P, "/Music", "/Music/"},           {P, "/Music/", "/Music/"},           {P, "/", "/"},
        {P, "", "/"},                       {P, R"(/a\)", R"(/a\/)"},
    };
    for (const auto& [style, folder, dir] : cases) EXPECT_EQ(with_trailing_separator(folder, style), dir) << folder;
}

TEST(PathStyle, JoinedToFolder) {
    const std::tuple<PathStyle, const char*, const char*, const char*> cases[] = {
        {W, R"(C:\work)", "a.m3u", R"(C:\work\a.m3u)"},
        {W, R"(C:\)", "a.m3u", R"(C:\a.m3u)"},
        {W, R"(C:\work)", R"(D:\lists\a.m3u)", R"(D:\lists\a.m3u)"},
        {W, R"(C:\work)", R"(\\srv\share\a.m3u)", R"(\\srv\share\a.m3u)"},
        {W, R"(C:\work)", R"(\a.m3u)", R"(\a.m3u)"},
        {W, R"(C:\work)", "D:a.m3u", "D:a.m3u"},
        {W, R"(C:\work)", "", ""},
        {W, "", "a.m3u", "a.m3u"},
        {P, "/music", "a.m3u", "/music/a.m3u"},
        {P, "/music/", "a.m3u", "/music/a.m3u"},
        {P, "/music", "/abs.m3u", "/abs.m3u"},
        {P, "/music", "C:a.m3u", "/music/C:a.m3u"},
    };
    for (const auto& [style, folder, path, joined] : cases)
        EXPECT_EQ(joined_to_folder(folder, path, style), joined) << path << " in " << folder;
}

TEST(PathStyle, NormalisedWindowsPaths) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // Either separator in, "\" out; "." and ".." resolved, nothing above the root.
        {R"(C:\Music\Pop)", "", R"(C:\Music\Pop)"},
        {"C:/Music/Pop/", "", R"(C:\Music\Pop)"},
        {R"(C:\Music\\Pop\.\)", "", R"(C:\Music\Pop)"},
        {R"(C:\Music\..\..\..)", "", R"(C:\)"},
        {R"(C:\)", "", R"(C:\)"},
        {"C:/", "", R"(C:\)"},
        {R"(C:\Music\Album )", "", R"(C:\Music\Album )"},  // blanks and dots stay
        {R"(C:\Music\Disc.)", "", R"(C:\Music\Disc.)"},
        // Network paths keep their server and share.
        {R"(\\srv\share\Music\..\a.mp3)", "", R"(\\srv\share\a.mp3)"},
        {"//srv/share/Music/", "", R"(\\srv\share\Music)"},
        {R"(\\srv\share\..)", "", R"(\\srv\share\)"},
        {R"(\\srv\share)", "", R"(\\srv\share\)"},
        // Relative, rooted and drive-relative paths complete from the working folder.
        {"Pop", R"(C:\Music)", R"(C:\Music\Pop)"},
        {"..\\Video", R"(C:\Music)", R"(C:\Video)"},
        {".", R"(C:\)", R"(C:\)"},
        {R"(\Video)", R"(C:\Music)", R"(C:\Video)"},
        {R"(\Video)", R"(\\srv\share\Music)", R"(\\srv\share\Video)"},
        {"C:Pop", R"(C:\Music)", R"(C:\Music\Pop)"},
        {"c:Pop", R"(C:\Music)", R"(C:\Music\Pop)"},
        {"D:Pop", R"(C:\Music)", R"(D:\Pop)"},
        {"D:", R"(C:\Music)", R"(D:\)"},
        {R"(D:\Pop)", R"(C:\Music)", R"(D:\Pop)"},
        // The long and device forms in the ordinary one; other device paths as they are.
        {R"(\\?\C:\Music\..\Pop)", "", R"(C:\Pop)"},
        {R"(\\.\c:\Music)", R"(D:\x)", R"(c:\Music)"},
        {R"(\\?\C:)", R"(D:\x)", R"(C:\)"},
        {"//?/C:/Music/", "", R"(C:\Music)"},
        {R"(\\?\UNC\srv\share\Music)", "", R"(\\srv\share\Music)"},
        {R"(\\?\unc\srv\share)", "", R"(\\srv\share\)"},
        {R"(\\.\pipe\x)", "", R"(\\.\pipe\x)"},
        {R"(\\?\Volume{1234}\Music)", "", R"(\\?\Volume{1234}\Music)"},
        // Without a working folder a relative path stays relative.
        {R"(a\..\..\b)", "", R"(..\b)"},
        {"", "", ""},
    };
    for (const auto& [in, cwd, out] : cases) EXPECT_EQ(normalised_path(in, cwd, W), out) << in << " in " << cwd;
}

TEST(PathStyle, DefaultFileOnTheDesktop) {
    const std::tuple<PathStyle, const char*, const char*> cases[] = {
        {W, R"(C:\Users\user\Desktop)", R"(C:\Users\user\Desktop\Favorites.m3u)"},
        {W, R"(C:\Users\user\Desktop\)", R"(C:\Users\user\Desktop\Favorites.m3u)"},
        {W, R"(D:\)", R"(D:\Favorites.m3u)"},
        {P, "/home/user/Desktop", "/home/user/Desktop/Favorites.m3u"},
        {P, "/", "/Favorites.m3u"},
    };
    for (const auto& [style, desktop, file] : cases) EXPECT_EQ(default_file_in(desktop, style), file) << desktop;

    // The settings file a first start writes on Windows.
    EXPECT_EQ(format_settings_line(default_settings(default_file_in(R"(C:\Users\user\Desktop)", W))),
              "0,\"C:\\Users\\user\\Desktop\\Favorites.m3u\",0,0,1\r\n");
}

TEST(PathStyle, SettingsPathJoinsWithoutLookingForASeparator) {
    const auto place = [](PathStyle style, const char* program_folder, bool file_there, const char* config_home) {
        SettingsPlaceInput input;
        input.style = style;
        input.program_folder = program_folder;
        input.file_in_program_folder = file_there;
        input.config_home = config_home;
        return choose_settings_path(input);
    };
    const char* roaming = R"(C:\Users\user\AppData\Roaming)";
    EXPECT_EQ(place(W, R"(C:\Program Files\Korimba)", true, roaming), R"(C:\Program Files\Korimba\TOVEN.ini)");
    EXPECT_EQ(place(W, R"(C:\)", true, roaming), R"(C:\\TOVEN.ini)");  // two in a row, as in a drive's root
    EXPECT_EQ(place(W, R"(C:\Program Files\Korimba)", false, roaming), std::string(roaming) + R"(\korimba\TOVEN.ini)");
    EXPECT_EQ(place(P, "/opt/korimba", true, "/home/u/.config"), "/opt/korimba/TOVEN.ini");
    EXPECT_EQ(place(P, "/", true, "/home/u/.config"), "//TOVEN.ini");
    EXPECT_EQ(place(P, "/opt/korimba", false, "/home/u/.config"), "/home/u/.config/korimba/TOVEN.ini");
}

// Only the style's own separator at the end keeps an entry: a drive's root
// in the Windows style, a folder written with "/" in the POSIX style.
TEST(PathStyle, TheKeepTestTakesTheStylesSeparator) {
    const std::tuple<const char*, bool, bool> cases[] = {  // entry, kept in Windows, kept in POSIX
        {R"(C:\)", true, false},
        {R"(\\srv\share\)", true, false},
        {R"(C:\Music\)", true, false},
        {R"(\)", true, false},
        {"/", false, true},
        {"/m/Music/", false, true},
        {R"(C:\Music)", false, false},
        {R"(C:\Music\a.MP3)", true, true},
        {"/m/list.m3u", true, true},
        {R"(C:\Music\a.htm)", false, false},
        {"", false, false},
    };
    for (const auto& [entry, in_windows, in_posix] : cases) {
        EXPECT_EQ(kept_by_clean_up(entry, W), in_windows) << entry;
        EXPECT_EQ(kept_by_clean_up(entry, P), in_posix) << entry;
        EXPECT_EQ(kept_by_clean_up(entry, kNativePathStyle), kept_by_clean_up(entry)) << entry;
    }
}

// The HTML list's title is the file-name part of its path.
TEST(PathStyle, HtmlTitlesAreTheFileNamePart) {
    const std::tuple<PathStyle, const char*, const char*> cases[] = {
        {W, R"(C:\Users\user\Desktop\Favorites.htm)", "Favorites.htm"},
        {W, R"(C:\x\list.htm)", "list.htm"},
        {W, R"(\\srv\share\list.htm)", "list.htm"},
        {W, R"(C:\list.htm)", "list.htm"},
        {P, "/home/user/Desktop/Favorites.htm", "Favorites.htm"},
    };
    for (const auto& [style, path, title] : cases) EXPECT_EQ(file_name_part(path, style), title) << path;
}

}  // namespace
}  // namespace korimba
