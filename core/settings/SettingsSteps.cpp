#include "core/settings/SettingsSteps.h"

namespace korimba {

void apply_settings(const SettingsRecord& record, ProgramState& state, OptionsDialog& dialog) {
    // Before the first touch of the dialog, so that a dialog created here
    // sees the new value in its load reaction.
    state.save_place_flg = record.save_place_flg;
    state.save_path = record.save_path;
    dialog.form().set_Text1(state.save_path);
    state.auto_end_flg = record.auto_end_flg;
    state.no_add_chk_flg = record.no_add_chk_flg;
    state.out_type = record.out_type;
    if (state.out_type == 1)
        dialog.form().select_Option1();
    else
        dialog.form().select_Option2();
    set_opt_checks(state, dialog);
}

void set_opt_checks(const ProgramState& state, OptionsDialog& dialog) {
    // Each flag is read just before its box is set: a reaction may have changed the state.
    dialog.form().set_Check1(state.save_place_flg != 0 ? 1 : 0);
    dialog.form().set_Check2(state.auto_end_flg != 0 ? 1 : 0);
    dialog.form().set_Check3(state.no_add_chk_flg != 0 ? 1 : 0);
}

std::vector<SettingsProblem> hzn_str(const SettingsFile& settings, ProgramState& state, OptionsDialog& dialog) {
    OptionsForm& form = dialog.form();
    SettingsRecord record;
    record.save_place_flg = state.save_place_flg;
    record.save_path = form.Text1();
    record.auto_end_flg = state.auto_end_flg;
    record.no_add_chk_flg = state.no_add_chk_flg;
    record.out_type = form.Option1() ? 1 : 0;
    state.save_path = record.save_path;
    state.out_type = record.out_type;
    return settings.write(record);
}

std::vector<SettingsProblem> run_settings_step(const SettingsFile& settings, ProgramState& state,
                                               OptionsDialog& dialog) {
    std::vector<SettingsProblem> problems;
    bool created = true;
    if (!settings.exists()) {
        problems = settings.create_settings(state);
        created = problems.empty();
    }
    SettingsRead read = settings.read_settings(state);
    for (auto& p : read.problems) {
        // A file that could not be created cannot be read either; once is enough to say so.
        if (!created && p.kind == SettingsProblem::Kind::CannotRead) continue;
        problems.push_back(std::move(p));
    }
    apply_settings(read.record, state, dialog);
    return problems;
}

}  // namespace korimba
