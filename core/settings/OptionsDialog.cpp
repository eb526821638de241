/*
 * Creates the options form on demand, lets the buttons act on it and drops it on closing. Nearly
 * every path goes through form(), so even a read can create a hidden form; only close() destroys
 * it. The dialog passes itself to the settings steps, which reach the form that way.
 */
#include "core/settings/OptionsDialog.h"

#include <algorithm>

#include "core/output/OutputTexts.h"
#include "core/settings/SettingsSteps.h"
#include "core/text/Text.h"

namespace korimba {

OptionsDialog::OptionsDialog(ProgramState& state, const SettingsFile& settings, OptionsHost& host)
    : state_(state), settings_(settings), host_(host) {}

OptionsDialog::~OptionsDialog() = default;

OptionsForm& OptionsDialog::form() {
    if (!form_) {
        form_ = std::make_unique<OptionsForm>(state_);
        // Runs before the host hears of the form, so on_change is still unset and the load causes
        // no callback.
        form_->load(host_.desktop_folder());
        host_.form_created(*form_);
    }
    return *form_;
}

std::vector<SettingsProblem> OptionsDialog::popup_mnu_opn_Click() {
    SettingsRead read = settings_.read_settings(state_);
    // Applied whether or not problems were found; they are only handed back to the caller.
    apply_settings(read.record, state_, *this);
    form().show();
    return std::move(read.problems);
}

void OptionsDialog::Command1_Click() {
    if (form().Text1().empty()) {
        host_.show_message(kNoPathText, kNoPathText);
        return;
    }
    const std::vector<SettingsProblem> problems = hzn_str(settings_, state_, *this);
    if (!problems.empty()) {
        // Nothing was stored: the dialog stays, with what the user chose.
        host_.show_message(settings_problems_message(problems), kOptionsCaption);
        return;
    }
    close();
}

void OptionsDialog::Command2_Click() { close(); }

void OptionsDialog::Command3_Click() {
    state_.select_flg = -1;  // first, and whatever the outcome
    SaveFileRequest request;
    request.initial_folder = state_.desktop_path;
    if (request.initial_folder.empty() || request.initial_folder.back() != '/') request.initial_folder += '/';
    request.initial_name = browse_name_;
    std::optional<std::string> answer = host_.get_save_file_name(request);
    // Cuts the answer at its first NUL; without one, find gives npos and min keeps the full size.
    if (answer) answer->resize(std::min(answer->size(), answer->find('\0')));
    if (!answer || answer->empty()) {
        // select_file and the path field keep their earlier values here, though select_flg is
        // already -1.
        browse_name_.clear();
        return;
    }
    browse_name_ = *answer;
    constexpr std::string_view kEnding = ".m3u";
    const bool has_ending = browse_name_.size() >= kEnding.size() &&
                            equal_ignoring_ascii_case(std::string_view(browse_name_).substr(
                                                          browse_name_.size() - kEnding.size()),
                                                      kEnding);
    // "a.M3U" stays as it is; "a.txt" becomes "a.txt.m3u", while browse_name_ keeps "a.txt".
    state_.select_file = has_ending ? browse_name_ : browse_name_ + std::string(kEnding);
    form().set_Text1(state_.select_file);
}

void OptionsDialog::close() {
    // A second close returns here, so the host gets one form_destroyed for each form.
    if (!form_) return;
    form_.reset();
    host_.form_destroyed();
}

}  // namespace korimba
