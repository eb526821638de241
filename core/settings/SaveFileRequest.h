#pragma once
// What the browse button asks of the save-file dialog.

#include <string>
#include <utility>
#include <vector>

namespace korimba {

struct SaveFileRequest {
    std::string title = "名前を付けて保存";  ///< the dialog's title
    /// Filters as (description, pattern), the first one selected.
    std::vector<std::pair<std::string, std::string>> filters = {{"m3uファイル(*.m3u)", "*.m3u"},
                                                                {"すべてのファイル(*.*)", "*.*"}};
    std::string initial_folder;    ///< desktop_path with the separator added unless there
    std::string initial_name;      ///< the full path chosen last, or empty
    bool overwrite_prompt = true;  ///< ask before choosing an existing file
    bool path_must_exist = true;   ///< the chosen file's folder must exist
    bool hide_read_only = true;    ///< no read-only tick box
};

}  // namespace korimba
