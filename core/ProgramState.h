#pragma once
// The program state that lives for the whole run: the paths and flags that
// the settings load and that the intake and the output consult.

#include <cstdint>
#include <string>

namespace korimba {

struct ProgramState {
    std::string desktop_path;  ///< the user's desktop folder
    std::string default_file;  ///< desktop_path + "/" (unless there) + "Favorites.m3u"
    std::string select_file;   ///< the file chosen with the browse button; empty until then
    std::string save_path;     ///< the designated output path as stored
    std::int32_t save_place_flg = 0;  ///< non-zero: output goes to the designated path
    std::int32_t auto_end_flg = 0;    ///< non-zero: quit after the output is written
    std::int32_t no_add_chk_flg = 0;  ///< non-zero: skip the add-files confirmation
    std::int16_t select_flg = 0;      ///< -1 once the browse button has been pressed
    std::int16_t out_type = 1;        ///< 1: playlist; anything else: HTML list
};

/// `folder` + "/" unless it already ends in one + "Favorites.m3u".
std::string default_file_in(const std::string& folder);

}  // namespace korimba
