/*
 * Shows the session's options model as a dialog and turns clicks into calls on the model or the
 * session. render() is the one way from model to window: it creates the window when the model is
 * shown, copies the state into the controls, and destroys the window when the model is not shown.
 * Clicks go the other way through on_click(), which changes no control itself. Since no state is
 * kept here beyond the owner and the placer, render() may run again at any time.
 */
#include "winapp/OptionsWindow.h"

#include "core/session/UserTexts.h"
#include "core/settings/OptionsModel.h"
#include "winapp/Layout.h"

namespace korimba::winapp {

namespace {

constexpr int kSettingsLeft = 120;
constexpr int kSettingsTop = 120;
// The format frame lies inside the settings frame, so its origin in the client area is 240, 1800.
// The 120 and 1680 must match the frame's own entry in design(), or its options would drift out of
// it. The second option, at 2160, 240 within the frame, lands at 2400, 2040.
constexpr int kFormatLeft = kSettingsLeft + 120;
constexpr int kFormatTop = kSettingsTop + 1680;

}  // namespace

DialogDesign OptionsWindow::design() {
    DialogDesign design;
    design.caption = wide(kOptionsCaption);
    design.style = WS_POPUP | WS_CAPTION;  // a fixed single border, no control box
    // Twips, 15 to a pixel at 96 DPI: the client area is 312 x 208 pixels there.
    design.width = 4680;
    design.height = 3120;
    // WS_GROUP starts a new group for the arrow keys, so they do not wander from one button to the
    // next. Of the two format options only the first has it, which puts both in one group.
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
    const DWORD tick = BS_CHECKBOX | WS_TABSTOP | WS_GROUP;
    // Each option is its own tab stop, as the tab order lists them.
    const DWORD option = BS_RADIOBUTTON | WS_TABSTOP;
    const auto in_settings = [](ControlDesign control) { return inside_frame(kSettingsLeft, kSettingsTop, control); };
    const auto in_format = [](ControlDesign control) { return inside_frame(kFormatLeft, kFormatTop, control); };
    design.controls = {
        {kOkButton, L"BUTTON", L"OK", button, 1800, 2640, 1335, 375},
        {kCancelButton, L"BUTTON", L"Cancel", button, 3240, 2640, 1335, 375},
        {kSettingsFrame, L"BUTTON", L"設定", BS_GROUPBOX | WS_GROUP, kSettingsLeft, kSettingsTop, 4455, 2415},
        in_settings({kSavePlaceBox, L"BUTTON", L"保存場所指定", tick, 240, 240, 2055, 375}),
        // The path field never takes input.
        in_settings({kPathField, L"EDIT", L"", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_DISABLED | WS_GROUP, 120,
                     600, 3735, 270}),
        in_settings({kBrowseButton, L"BUTTON", L"…", button, 3960, 600, 375, 255}),
        in_settings({kQuitBox, L"BUTTON", L"自動終了", tick, 240, 960, 2175, 255}),
        in_settings({kSkipQuestionBox, L"BUTTON", L"ファイルの追加確認をしない", tick | WS_DISABLED, 240, 1320, 2775, 255}),
        in_settings({kFormatFrame, L"BUTTON", L"出力ファイル形式", BS_GROUPBOX | WS_GROUP, 120, 1680, 4215, 615}),
        in_format({kPlaylistOption, L"BUTTON", L"ﾌﾟﾚｲﾘｽﾄ形式(*.m3u)", option | WS_GROUP, 120, 240, 1935, 255}),
        in_format({kHtmlOption, L"BUTTON", L"html形式(*.htm)", option, 2160, 240, 1815, 255}),
    };
    return design;
}

OptionsWindow::OptionsWindow(Session& session, Placer place) : session_(session), place_(std::move(place)) {}

// Destroying here, while this class's overrides still exist, matters because DestroyWindow sends
// messages at once. In the base destructor they would reach only the base's virtual functions. The
// base's own destroy() then finds no window.
OptionsWindow::~OptionsWindow() { destroy(); }

void OptionsWindow::check(int id, bool on) const {
    SendMessageW(control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void OptionsWindow::render() {
    const OptionsModel& model = session_.options();
    // A dialog the output step or the settings created hidden needs no window.
    if (!model.shown()) {
        destroy();
        return;
    }
    // Remembered before create(), because placing, showing and focusing are for a new window only;
    // a later render must not move the dialog or take the keyboard.
    const bool opening = window() == nullptr;
    if (opening && !create(owner_, design())) return;

    check(kSavePlaceBox, model.save_to_chosen_place());
    check(kQuitBox, model.quit_after_output());
    check(kSkipQuestionBox, model.skip_add_question());
    EnableWindow(control(kSkipQuestionBox), model.skip_add_question_enabled());
    // A new dialog has neither format selected.
    check(kPlaylistOption, model.format() == OutputFormat::Playlist);
    check(kHtmlOption, model.format() == OutputFormat::HtmlList);
    const std::wstring path = wide(model.path_text());
    HWND field = control(kPathField);
    const int length = GetWindowTextLengthW(field);
    // One more character for the terminating null, which the resize then cuts off. An empty field
    // gives length 0, a buffer of one and an empty string.
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    shown.resize(static_cast<std::size_t>(GetWindowTextW(field, shown.data(), length + 1)));
    // Unchanged text is left alone, since setting it would reset the field's scroll position.
    if (shown != path) SetWindowTextW(field, path.c_str());
    InvalidateRect(field, nullptr, TRUE);  // its background follows the model
    EnableWindow(control(kBrowseButton), model.browse_enabled());

    if (opening) {
        if (place_) {
            // Placed while still hidden, so the dialog does not appear in one spot and jump to
            // another.
            place_(window());
        } else {
            centre_on_monitor(window(), owner_);
        }
        ShowWindow(window(), SW_SHOW);
        bring_to_front();
        // WM_INITDIALOG set no focus, so the first one is given here, once the window is visible.
        focus(kOkButton);
    }
}

void OptionsWindow::bring_forward() { bring_to_front(); }

// A click has not changed the control (none of them checks itself): the
// model runs the reaction, and the rendering that follows shows its state.
void OptionsWindow::on_click(int id) {
    OptionsModel& model = session_.options();
    switch (id) {
    case kOkButton: session_.accept_options(); break;
    case kCancelButton: model.cancel(); break;
    case kBrowseButton: session_.browse_for_output(); break;
    // The new value is the opposite of the model's, not of the control's: with the model on, a
    // click sets it off, and the tick stays until render() clears it.
    case kSavePlaceBox: model.set_save_to_chosen_place(!model.save_to_chosen_place()); break;
    case kQuitBox: model.set_quit_after_output(!model.quit_after_output()); break;
    case kSkipQuestionBox: model.set_skip_add_question(!model.skip_add_question()); break;
    case kPlaylistOption: model.select_format(OutputFormat::Playlist); break;
    case kHtmlOption: model.select_format(OutputFormat::HtmlList); break;
    default: break;
    }
}

// Esc and Alt+F4 act as Cancel.
void OptionsWindow::on_close_request() { session_.options().cancel(); }

HBRUSH OptionsWindow::static_colour(HDC dc, HWND item) {
    // A disabled or read-only edit field asks for its colours through WM_CTLCOLORSTATIC, as labels
    // do, so the path field is picked out here and the rest keep their defaults.
    if (item != control(kPathField)) return nullptr;
    const int colour = session_.options().path_field_colour() == PathFieldColour::WindowBackground ? COLOR_WINDOW
                                                                                                   : COLOR_BTNFACE;
    // The text background and the brush must use the same colour, or the path would stand on a
    // strip of another shade. The system owns the brush, so nobody deletes it.
    SetBkColor(dc, GetSysColor(colour));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return GetSysColorBrush(colour);
}

}  // namespace korimba::winapp
