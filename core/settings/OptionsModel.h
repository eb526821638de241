#pragma once
// The options dialog without a window: what it shows, the reactions of its
// tick boxes and format options, its buttons, and the settings steps that
// join the settings file, the program state and the dialog.
//
// The dialog edits a draft. Its tick boxes, format options and browse button
// change only what the dialog shows; OK commits the draft to the program
// state and the settings file in one step (neither when the file cannot be
// written), and Cancel or Esc drops it. A cancelled browse changes nothing.
//
// The dialog exists from its first touch to its closing. Touching a closed
// dialog (the output step settling the path field, applying the settings)
// creates it hidden in the state of creation (nothing ticked, no format
// selected, "skip the question" disabled, an empty path field) and runs its
// load reaction; only opening it from the menu shows it. The Qt window is
// made only for a shown dialog. OK, Cancel and the exit sequence close it;
// browse_name survives the closing. The model tells nobody anything: its
// buttons say what happened, and the session tells the user.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/settings/SaveFileRequest.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsProblem.h"
#include "core/settings/SettingsRecord.h"

namespace korimba {

/// The path field's background: lit while the designated location is on.
enum class PathFieldColour {
    WindowBackground,  ///< the system's window background colour (use_save_path on)
    ButtonFace,        ///< the system's button face colour (off)
};

class OptionsModel {
public:
    /// What OK did.
    struct Acceptance {
        enum class Outcome {
            Stored,     ///< the record was stored and the dialog closed
            NeedsPath,  ///< the path field is empty: nothing stored, the dialog stays
            NotStored,  ///< the record could not be stored (problems): the dialog stays
        };
        Outcome outcome = Outcome::Stored;
        std::vector<SettingsProblem> problems;  ///< why it was not stored
    };

    /// All references must outlive the model; `desktop_folder` is the desktop lookup.
    OptionsModel(ProgramState& state, const SettingsFile& settings, std::function<std::string()> desktop_folder);
    OptionsModel(const OptionsModel&) = delete;
    OptionsModel& operator=(const OptionsModel&) = delete;

    /// True from the dialog's creation (hidden or shown) to its closing.
    bool exists() const { return form_.has_value(); }
    /// True while the dialog is shown.
    bool shown() const { return form_ && form_->shown; }

    // What the dialog shows (the state of creation while it does not exist).
    bool save_to_chosen_place() const { return current().save_to_chosen_place; }  ///< "保存場所指定"
    bool quit_after_output() const { return current().quit_after_output; }        ///< "自動終了"
    bool skip_add_question() const { return current().skip_add_question; }        ///< "ファイルの追加確認をしない"
    bool skip_add_question_enabled() const { return current().skip_enabled; }     ///< while "自動終了" is ticked
    std::optional<OutputFormat> format() const { return current().format; }     ///< none until one is selected
    const std::string& path_text() const { return current().path_text; }          ///< the path field; never editable
    PathFieldColour path_field_colour() const { return current().colour; }        ///< the path field's background
    bool browse_enabled() const { return current().browse_enabled; }              ///< the browse button "…"

    // Clicks, and the system's changes; a tick box reacts only when its state
    // changes. Each creates the dialog hidden when it does not exist, and
    // changes the draft only.
    /// The browse button and the path field's colour follow.
    void set_save_to_chosen_place(bool on);
    /// Whether "skip the question" is enabled follows; unticking leaves that
    /// tick in force.
    void set_quit_after_output(bool on);
    void set_skip_add_question(bool on);
    /// Selects a format (the other is deselected).
    void select_format(OutputFormat format);
    /// The path field's text (the system's writes; the user cannot type).
    void set_path_text(const std::string& text);

    /// The output step's touch: the path field := chosen_file when "保存場所指定"
    /// is ticked, else the desktop's Favorites.m3u. A closed dialog is created
    /// hidden first, so it is unticked then. A shown dialog holds the user's
    /// draft and is left alone.
    void settle_path_field();

    /// Hands a read record to the state and the dialog: use_save_path, the
    /// path field := save_path, quit_after_output, skip_add_question, the
    /// format option from the stored format, then the three tick boxes from
    /// the state, each of whose reactions sets its value to exactly on or off.
    void apply(const SettingsRecord& record);

    /// The menu item "オプション": reads the file, applies it, shows the dialog.
    /// Gives what was wrong with the file.
    std::vector<SettingsProblem> open();
    /// OK: with an empty path field nothing happens; otherwise the record is
    /// stored, the draft becomes the program state and the dialog closes. A
    /// record that cannot be stored leaves the state as it was and the dialog
    /// open with the user's choices.
    Acceptance accept();
    /// Cancel (or Esc): closes the dialog and drops the draft.
    void cancel() { close(); }
    /// The browse button "…", first half: the request for the save-file
    /// dialog, which opens on the path field's file (or, with an empty field,
    /// the current output target); without either, in the desktop folder.
    SaveFileRequest begin_browse() const;
    /// Second half, with the dialog's answer: a choice becomes browse_name, and
    /// the draft's chosen file and path field get it with ".m3u" added unless
    /// it ends so (letter case ignored); OK makes it chosen_file. A cancel
    /// (nothing, or the empty text) changes nothing.
    void finish_browse(std::optional<std::string> answer);
    /// Closes the dialog; nothing else changes.
    void close();

    /// The path of the last file chosen with the browse button; the next browse opens there.
    const std::string& browse_name() const { return browse_name_; }

    /// Called after every change of what the dialog shows, its creation,
    /// showing and closing; the window renders the model there.
    std::function<void()> on_change;

private:
    struct Form {
        bool save_to_chosen_place = false;
        bool quit_after_output = false;
        bool skip_add_question = false;
        bool skip_enabled = false;
        std::optional<OutputFormat> format;
        std::string path_text;
        PathFieldColour colour = PathFieldColour::ButtonFace;
        bool browse_enabled = true;
        bool shown = false;
        std::optional<std::string> chosen_file;  // a file chosen with the browse button in this dialog
    };
    const Form& current() const;
    Form& form();
    void follow_save_place(Form& form, bool on);
    std::vector<SettingsProblem> commit();
    void changed() const;

    ProgramState& state_;
    const SettingsFile& settings_;
    std::function<std::string()> desktop_folder_;
    std::optional<Form> form_;
    std::string browse_name_;
};

}  // namespace korimba
