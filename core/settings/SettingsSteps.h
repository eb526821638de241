#pragma once
// The settings steps that join the file, the program state and the options
// dialog.

#include <vector>

#include "core/ProgramState.h"
#include "core/settings/OptionsDialog.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsProblem.h"
#include "core/settings/SettingsRecord.h"

namespace korimba {

/// Hands a read record to the state and the dialog: save_place_flg, the path
/// field := save_path, auto_end_flg, no_add_chk_flg, then Option1 or Option2
/// from out_type (its reaction sets out_type to 1 or 0), then set_opt_checks.
void apply_settings(const SettingsRecord& record, ProgramState& state, OptionsDialog& dialog);

/// Ticks Check1, Check2, Check3 from save_place_flg, auto_end_flg and
/// no_add_chk_flg, in this order; a box whose state changes runs its reaction.
void set_opt_checks(const ProgramState& state, OptionsDialog& dialog);

/// Writes the record from the three flags, the path field (unchanged) and
/// Option1 (1 or 0); save_path and out_type take those values. Nothing on
/// success, else what kept it from being written.
std::vector<SettingsProblem> hzn_str(const SettingsFile& settings, ProgramState& state, OptionsDialog& dialog);

/// The startup's settings step: create_settings when the file is missing,
/// then read_settings and apply_settings. Never fails; gives what was wrong.
std::vector<SettingsProblem> run_settings_step(const SettingsFile& settings, ProgramState& state,
                                               OptionsDialog& dialog);

}  // namespace korimba
