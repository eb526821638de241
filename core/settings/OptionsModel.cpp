#include "core/settings/OptionsModel.h"

#include <algorithm>

#include "core/output/OutputPath.h"
#include "core/text/Characters.h"
#include "core/text/PathParts.h"

namespace korimba {
OptionsModel::OptionsModel(ProgramState& state, const SettingsFile& settings,
                           std::function<std::string()> desktop_folder)
    : state_(state), settings_(settings), desktop_folder_(std::move(desktop_folder)) {}

const OptionsModel::Form& OptionsModel::current() const {
    static const Form kCreated;
    return form_ ? *form_ : kCreated;
}

OptionsModel::Form& OptionsModel::form() {
    if (!form_) {
        // Not emplace(): clang takes a nested struct with member initializers
        // for not default-constructible inside its class.
        form_ = Form{};
        // The load reaction: the desktop is looked up again, and the browse
        // button and the path field follow the state's use_save_path.
        state_.desktop_path = desktop_folder_ ? desktop_folder_() : std::string();
        follow_save_place(*form_, state_.use_save_path);
        changed();
    }
    return *form_;
}

void OptionsModel::follow_save_place(Form& f, bool on) {
    f.browse_enabled = on;
    f.colour = on ? PathFieldColour::WindowBackground : PathFieldColour::ButtonFace;
}

void OptionsModel::set_save_to_chosen_place(bool on) {
    Form& f = form();
    if (f.save_to_chosen_place == on) return;
    f.save_to_chosen_place = on;
    follow_save_place(f, on);
    changed();
}

void OptionsModel::set_quit_after_output(bool on) {
    Form& f = form();
    if (f.quit_after_output == on) return;
    f.quit_after_output = on;
    // Unticking leaves the skip's tick, and so the skipped question, in force.
    f.skip_enabled = on;
    changed();
}

void OptionsModel::set_skip_add_question(bool on) {
    Form& f = form();
    if (f.skip_add_question == on) return;
    f.skip_add_question = on;
    changed();
}

void OptionsModel::select_format(OutputFormat format) {
    form().format = format;
    changed();
}

void OptionsModel::set_path_text(const std::string& text) {
    Form& f = form();
    if (f.path_text == text) return;
    f.path_text = text;
    changed();
}

void OptionsModel::settle_path_field() {
    if (shown()) return;  // the user's draft
    if (form().save_to_chosen_place)
        set_path_text(state_.chosen_file);
    else
        set_path_text(default_file_in(state_.desktop_path));
}

void OptionsModel::apply(const SettingsRecord& record) {
    // Before the first touch of the dialog, so that a dialog created here
    // sees the new value in its load reaction.
    state_.use_save_path = record.use_save_path != 0;
    state_.save_path = record.save_path;
    state_.quit_after_output = record.quit_after_output != 0;
    state_.skip_add_question = record.skip_add_question != 0;
    state_.format = stored_format(record.format);
    // A read starts the draft afresh from what was read.
    form().chosen_file.reset();
    set_path_text(state_.save_path);
    select_format(state_.format);
    set_save_to_chosen_place(state_.use_save_path);
    set_quit_after_output(state_.quit_after_output);
    set_skip_add_question(state_.skip_add_question);
}

std::vector<SettingsProblem> OptionsModel::open() {
    SettingsRead read = settings_.read_settings(state_);
    apply(read.record);
    Form& f = form();
    if (!f.shown) {
        f.shown = true;
        changed();
    }
    return std::move(read.problems);
}

std::vector<SettingsProblem> OptionsModel::commit() {
    const Form& f = form();
    SettingsRecord record;
    record.use_save_path = f.save_to_chosen_place ? 1 : 0;
    record.save_path = f.path_text;
    record.quit_after_output = f.quit_after_output ? 1 : 0;
    record.skip_add_question = f.skip_add_question ? 1 : 0;
    record.format = f.format == OutputFormat::Playlist ? kStoredPlaylist : kStoredHtmlList;
    std::vector<SettingsProblem> problems = settings_.write(record);
    if (!problems.empty()) return problems;  // the state stays what the file still says
    state_.use_save_path = record.use_save_path != 0;
    state_.save_path = record.save_path;
    state_.quit_after_output = record.quit_after_output != 0;
    state_.skip_add_question = record.skip_add_question != 0;
    state_.format = stored_format(record.format);
    if (f.chosen_file) {
        state_.chosen_file = *f.chosen_file;
        state_.browsed = true;
    }
    return problems;
}

OptionsModel::Acceptance OptionsModel::accept() {
    Acceptance acceptance;
    if (form().path_text.empty()) {
        acceptance.outcome = Acceptance::Outcome::NeedsPath;
        return acceptance;
    }
    acceptance.problems = commit();
    if (!acceptance.problems.empty()) {
        // Nothing was stored: the dialog stays, with what the user chose.
        acceptance.outcome = Acceptance::Outcome::NotStored;
        return acceptance;
    }
    close();
    return acceptance;
}

SaveFileRequest OptionsModel::begin_browse() const {
    SaveFileRequest request;
    request.initial_folder = with_trailing_separator(state_.desktop_path);
    // The dialog opens on the file the output would go to: the draft's, else the state's.
    request.initial_name = current().path_text.empty() ? output_path(state_) : current().path_text;
    return request;
}

void OptionsModel::finish_browse(std::optional<std::string> answer) {
    if (answer) *answer = until_nul(std::move(*answer));
    if (!answer || answer->empty()) return;
    browse_name_ = *answer;
    std::string chosen = has_playlist_ending(browse_name_) ? browse_name_ : browse_name_ + ".m3u";
    form().chosen_file = chosen;
    set_path_text(chosen);
}

void OptionsModel::close() {
    if (!form_) return;
    form_.reset();
    changed();
}

void OptionsModel::changed() const {
    if (on_change) on_change();
}

}  // namespace korimba
