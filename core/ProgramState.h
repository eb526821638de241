#pragma once
// The program state that lives for the whole run: the paths and choices that
// the settings load and that the session consults when it writes.

#include <string>

#include "core/text/PathParts.h"

namespace korimba {

/// What the output step writes.
enum class OutputFormat {
    Playlist,  ///< the M3U playlist at the output path
    HtmlList,  ///< the HTML list beside it
};

struct ProgramState {
    std::string desktop_path;  ///< the user's desktop folder
    std::string default_file;  ///< desktop_path + separator (unless there) + "Favorites.m3u"
    std::string chosen_file;   ///< the file chosen with the browse button; empty until then
    std::string save_path;     ///< the designated output path as stored
    bool use_save_path = false;      ///< output goes to the designated (or chosen) path
    bool quit_after_output = false;  ///< quit once the output is written
    bool skip_add_question = false;  ///< write at once instead of asking to add files
    bool browsed = false;            ///< the browse button was pressed in this run
    OutputFormat format = OutputFormat::Playlist;  ///< what the output step writes
};

/// `folder` + the separator unless it already ends in one + "Favorites.m3u".
std::string default_file_in(const std::string& folder, PathStyle style = kNativePathStyle);

}  // namespace korimba
