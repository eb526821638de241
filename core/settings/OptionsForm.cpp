/*
 * Keeps the form's fields and the shared ProgramState in step. A setter stores its value, updates
 * what depends on it and calls changed() last, so on_change sees the finished state. load() goes
 * the other way and takes the look from save_place_flg.
 */
#include "core/settings/OptionsForm.h"

namespace korimba {

OptionsForm::OptionsForm(ProgramState& state) : state_(state) {}

void OptionsForm::load(const std::string& desktop_folder) {
    state_.desktop_path = desktop_folder;
    follow_save_place(state_.save_place_flg != 0);
    changed();
}

void OptionsForm::follow_save_place(bool on) {
    command3_enabled_ = on;
    text1_colour_ = on ? PathFieldColour::WindowBackground : PathFieldColour::ButtonFace;
}

void OptionsForm::set_Check1(int value) {
    value = value != 0 ? 1 : 0;
    // On a new form check1_ is 0, so setting 0 ends here and save_place_flg keeps its value.
    if (value == check1_) return;
    check1_ = value;
    follow_save_place(value == 1);
    state_.save_place_flg = value;
    changed();
}

void OptionsForm::set_Check2(int value) {
    value = value != 0 ? 1 : 0;
    if (value == check2_) return;
    check2_ = value;
    // Unticking leaves Check3's tick, and so the skipped confirmation, in force.
    check3_enabled_ = value == 1;
    state_.auto_end_flg = value;
    changed();
}

void OptionsForm::set_Check3(int value) {
    value = value != 0 ? 1 : 0;
    if (value == check3_) return;
    check3_ = value;
    state_.no_add_chk_flg = value;
    changed();
}

// Has no test for an unchanged choice: selecting it again still writes out_type and notifies.
void OptionsForm::select_Option1() {
    option1_ = true;
    option2_ = false;
    state_.out_type = 1;
    changed();
}

void OptionsForm::select_Option2() {
    option1_ = false;
    option2_ = true;
    state_.out_type = 0;
    changed();
}

void OptionsForm::set_Text1(const std::string& text) {
    if (text == text1_) return;
    text1_ = text;
    changed();
}

void OptionsForm::show() {
    if (visible_) return;
    visible_ = true;
    changed();
}

void OptionsForm::changed() const {
    // Calling an empty std::function would throw, and on_change may not be set yet.
    if (on_change) on_change();
}

}  // namespace korimba
