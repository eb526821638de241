#pragma once
// The options dialog's state without a window: what Form3 shows and the
// reactions of its tick boxes and options. The Qt dialog renders it after
// every change (on_change) and forwards the user's clicks to the setters;
// the setters run the reactions exactly as clicks do.
//
// One OptionsForm lives from the dialog's creation to its closing
// (OptionsDialog owns it); a new one starts in the state of creation:
// nothing ticked, no option selected, Check3 disabled, empty path field.

#include <functional>
#include <string>

#include "core/ProgramState.h"

namespace korimba {

/// The path field's background: on when the designated location is on.
enum class PathFieldColour {
    WindowBackground,  ///< the system's window background colour (save_place_flg on)
    ButtonFace,        ///< the system's button face colour (off)
};

inline constexpr const char* kOptionsCaption = "Korimba - オプション";  ///< the dialog's caption

class OptionsForm {
public:
    /// A newly created form on `state`; run load() next (OptionsDialog does).
    explicit OptionsForm(ProgramState& state);
    OptionsForm(const OptionsForm&) = delete;
    OptionsForm& operator=(const OptionsForm&) = delete;

    /// The load reaction: desktop_path := `desktop_folder`, then the browse
    /// button and the path field's colour from save_place_flg (unchanged).
    void load(const std::string& desktop_folder);

    int Check1() const { return check1_; }               ///< "保存場所指定": 1 ticked, 0 not
    int Check2() const { return check2_; }               ///< "自動終了"
    int Check3() const { return check3_; }               ///< "ファイルの追加確認をしない"
    bool Check3_enabled() const { return check3_enabled_; }  ///< enabled while Check2 is ticked
    bool Option1() const { return option1_; }            ///< "ﾌﾟﾚｲﾘｽﾄ形式(*.m3u)" selected
    bool Option2() const { return option2_; }            ///< "html形式(*.htm)" selected
    const std::string& Text1() const { return text1_; }  ///< the path field's text
    bool Text1_enabled() const { return false; }         ///< the path field never takes input
    PathFieldColour Text1_colour() const { return text1_colour_; }  ///< the path field's background
    bool Command3_enabled() const { return command3_enabled_; }     ///< the browse button "…"
    bool visible() const { return visible_; }            ///< shown (true) or hidden

    /// Sets Check1 (0 or 1); when that changes it, its reaction runs:
    /// save_place_flg, the browse button and the path field's colour follow.
    void set_Check1(int value);
    /// Sets Check2; when changed: auto_end_flg and Check3's enabled state follow.
    void set_Check2(int value);
    /// Sets Check3; when changed: no_add_chk_flg follows.
    void set_Check3(int value);
    /// Selects Option1 (deselecting Option2) and runs its reaction: out_type := 1.
    void select_Option1();
    /// Selects Option2 (deselecting Option1) and runs its reaction: out_type := 0.
    void select_Option2();
    /// Sets the path field's text (the system's writes; the user cannot type).
    void set_Text1(const std::string& text);
    /// Shows the dialog (not modal); showing a shown dialog changes nothing.
    void show();

    /// Called after every change of the form's state; the Qt dialog re-renders.
    std::function<void()> on_change;

private:
    void changed() const;
    void follow_save_place(bool on);

    ProgramState& state_;
    int check1_ = 0;
    int check2_ = 0;
    int check3_ = 0;
    bool check3_enabled_ = false;
    bool option1_ = false;
    bool option2_ = false;
    std::string text1_;
    PathFieldColour text1_colour_ = PathFieldColour::ButtonFace;
    bool command3_enabled_ = true;
    bool visible_ = false;
};

}  // namespace korimba
