#pragma once
// The options dialog's lifecycle and buttons. The form exists from its first
// touch to its closing: touching a closed dialog (reading Check1, writing the
// path field, applying the settings) creates a new form hidden, runs its load
// reaction and tells the host. OK, Cancel and the exit sequence close it;
// browse_name survives the closing.

#include <memory>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/settings/OptionsForm.h"
#include "core/settings/OptionsHost.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsProblem.h"

namespace korimba {

class OptionsDialog {
public:
    /// All references must outlive the dialog.
    OptionsDialog(ProgramState& state, const SettingsFile& settings, OptionsHost& host);
    ~OptionsDialog();
    OptionsDialog(const OptionsDialog&) = delete;
    OptionsDialog& operator=(const OptionsDialog&) = delete;

    /// The form; created hidden (load reaction, form_created) when it does not exist.
    OptionsForm& form();
    /// The form when it exists, else nullptr; never creates it.
    OptionsForm* existing() { return form_.get(); }
    /// True while the form exists.
    bool exists() const { return form_ != nullptr; }

    /// Reads Check1, creating the form hidden (and so unticked) when it does not exist.
    int Check1() { return form().Check1(); }

    /// The menu item "オプション": read_settings and apply_settings, then show
    /// the form. Gives what was wrong with the file, for the app to tell.
    std::vector<SettingsProblem> popup_mnu_opn_Click();

    /// OK: with an empty path field the message "保存場所を指定してください"
    /// (also its title) and the dialog stays; otherwise hzn_str and close. A
    /// record that cannot be stored: its message, and the dialog stays.
    void Command1_Click();
    /// Cancel: closes the dialog; nothing is written or restored.
    void Command2_Click();
    /// The browse button "…": select_flg := -1, then the save-file dialog at
    /// browse_name (or the desktop folder); a choice becomes browse_name, and
    /// select_file and the path field get it with ".m3u" added unless it ends
    /// so (letter case ignored); a cancel empties browse_name.
    void Command3_Click();

    /// Closes the dialog: the form is destroyed (form_destroyed); nothing else changes.
    void close();

    /// The path of the last file chosen with the browse button; the next browse opens there.
    const std::string& browse_name() const { return browse_name_; }

private:
    ProgramState& state_;
    const SettingsFile& settings_;
    OptionsHost& host_;
    std::unique_ptr<OptionsForm> form_;
    std::string browse_name_;
};

}  // namespace korimba
