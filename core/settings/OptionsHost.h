#pragma once
// What the options dialog asks of the platform: the save-file dialog, message
// boxes and the desktop folder, plus notices of the form's creation and
// destruction. The app implements it with Qt; tests answer from a queue.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korimba {

class OptionsForm;

/// The browse button's request to the save-file dialog.
struct SaveFileRequest {
    std::string title = "名前を付けて保存";  ///< the dialog's title
    /// Filters as (description, pattern), the first one selected.
    std::vector<std::pair<std::string, std::string>> filters = {{"m3uファイル(*.m3u)", "*.m3u"},
                                                                {"すべてのファイル(*.*)", "*.*"}};
    std::string initial_folder;  ///< desktop_path with "/" added unless there
    std::string initial_name;    ///< browse_name: empty, or the full path chosen last
    bool overwrite_prompt = true;  ///< ask before choosing an existing file
    bool path_must_exist = true;   ///< the chosen file's folder must exist
    bool hide_read_only = true;    ///< no read-only tick box
};

class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    /// Shows the save-file dialog, owned by the options dialog; the chosen
    /// full path, or nothing when the user cancelled or it failed.
    virtual std::optional<std::string> get_save_file_name(const SaveFileRequest& request) = 0;
    /// A message box with `text`, `title`, OK and no icon; returns when closed.
    virtual void show_message(const std::string& text, const std::string& title) = 0;
    /// The desktop folder lookup, as at startup (platform::desktop_folder).
    virtual std::string desktop_folder() = 0;
    /// A form was created (hidden, load reaction done): the app builds its
    /// window for it, placed always on top, and sets form.on_change.
    virtual void form_created(OptionsForm& form) { (void)form; }
    /// The form was closed and destroyed: the app lets its window go
    /// (deleteLater: this can be called from the window's own button).
    virtual void form_destroyed() {}
};

}  // namespace korimba
