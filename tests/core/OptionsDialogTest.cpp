/*
 * Drives an options dialog through its click methods and form fields and checks three places after
 * each step: the form, the ProgramState flags and the bytes of the settings file. A startup step
 * reads the file into state and form; a tick changes the state at once, and OK alone carries the
 * form into the file. ScriptedOptionsHost supplies the desktop folder and the browse answers, and
 * records messages, requests and the dialog's creations and closings. Tests that look at stored
 * settings run start() or start_with() first, since that creates or reads the file.
 */
#include <gtest/gtest.h>

#include "FileBytes.h"
#include "ScriptedOptionsHost.h"
#include "TempTree.h"
#include "core/settings/OptionsDialog.h"
#include "core/settings/SettingsSteps.h"

namespace korimba {
namespace {

using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;

// The order of the members matters: settings takes its path from tree, and dialog is built from
// state, settings and host, so these must be constructed before it.
struct OptionsFixture : ::testing::Test {
    TempTree tree;
    ProgramState state;
    testing::ScriptedOptionsHost host;
    SettingsFile settings{tree.path("TOVEN.ini")};
    OptionsDialog dialog{state, settings, host};

    OptionsFixture() {
        host.desktop = tree.folder("Desktop");
        state.desktop_path = host.desktop;
        state.default_file = default_file_in(state.desktop_path);
    }
    // The startup's share: the path field gets default_file, then the settings step.
    std::vector<SettingsProblem> start() {
        dialog.form().set_Text1(state.default_file);
        return run_settings_step(settings, state, dialog);
    }
    std::vector<SettingsProblem> start_with(const std::string& line) {
        write_bytes(settings.path(), line);
        return start();
    }
    OptionsForm& form() { return dialog.form(); }
    std::string stored() { return read_bytes(settings.path()); }
};

TEST_F(OptionsFixture, FirstStartWithoutAFileCreatesTheDefaults) {
    EXPECT_TRUE(start().empty());
    // The record's fields are the save place flag, the quoted path, the quit flag, the skip flag
    // and the output type, closed by CR LF.
    EXPECT_EQ(stored(), "0,\"" + state.default_file + "\",0,0,1\r\n");
    EXPECT_EQ(form().Text1(), state.default_file);
    EXPECT_EQ(form().Check1(), 0);
    EXPECT_EQ(form().Check2(), 0);
    EXPECT_EQ(form().Check3(), 0);
    EXPECT_FALSE(form().Check3_enabled());
    EXPECT_TRUE(form().Option1());
    EXPECT_FALSE(form().Option2());
    EXPECT_EQ(form().Text1_colour(), PathFieldColour::ButtonFace);
    EXPECT_FALSE(form().Command3_enabled());
    EXPECT_FALSE(form().Text1_enabled());
    EXPECT_FALSE(form().visible());
    EXPECT_EQ(state.save_place_flg, 0);
    EXPECT_EQ(state.auto_end_flg, 0);
    EXPECT_EQ(state.no_add_chk_flg, 0);
    EXPECT_EQ(state.out_type, 1);
    EXPECT_EQ(host.created, 1);
}

TEST_F(OptionsFixture, AStoredRecordIsShownAndGovernsTheState) {
    EXPECT_TRUE(start_with("1,\"/lists/my list.m3u\",1,1,0\r\n").empty());
    EXPECT_EQ(state.save_place_flg, 1);
    EXPECT_EQ(state.save_path, "/lists/my list.m3u");
    EXPECT_EQ(form().Text1(), "/lists/my list.m3u");
    EXPECT_EQ(form().Text1_colour(), PathFieldColour::WindowBackground);
    EXPECT_TRUE(form().Command3_enabled());
    EXPECT_EQ(form().Check2(), 1);
    EXPECT_TRUE(form().Check3_enabled());
    EXPECT_EQ(form().Check3(), 1);
    EXPECT_TRUE(form().Option2());
    EXPECT_EQ(state.out_type, 0);
}

TEST_F(OptionsFixture, StoredValuesBecomeZeroOrOneAndOkWritesThose) {
    // The two kinds of number are read differently. A flag is on for anything but 0, so 5 and -7
    // become 1; the output type 2 becomes 0, not 1, and selects Option2.
    start_with("5,\"/p.m3u\",0,-7,2\r\n");
    EXPECT_EQ(state.save_place_flg, 1);
    EXPECT_EQ(state.no_add_chk_flg, 1);
    EXPECT_EQ(state.out_type, 0);
    EXPECT_TRUE(form().Option2());
    dialog.Command1_Click();
    EXPECT_EQ(stored(), "1,\"/p.m3u\",0,1,0\r\n");
    EXPECT_FALSE(dialog.exists());

    // The OK above closed the dialog, so this start fills a newly created form.
    start_with("0,\"/p.m3u\",0,0,0\r\n");
    form().select_Option1();
    dialog.Command1_Click();
    EXPECT_EQ(stored(), "0,\"/p.m3u\",0,0,1\r\n");  // 1, never -1
}

TEST_F(OptionsFixture, SkipOnWithQuitOffIsTickedButDisabled) {
    start_with("0,\"/p.m3u\",0,1,1\r\n");
    EXPECT_EQ(form().Check3(), 1);
    EXPECT_FALSE(form().Check3_enabled());
    EXPECT_EQ(state.no_add_chk_flg, 1);
}

TEST_F(OptionsFixture, ABrokenFileNeverStopsTheProgramAndIsReported) {
    // "yes" is the third field and the record ends there. The two absent fields give one Missing
    // problem between them, hence 2 problems and not 3. The fields before the bad one still count;
    // the others take their defaults, 0 for the flags and 1 for the output type.
    const auto problems = start_with("1,\"/p.m3u\",yes\r\n");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].kind, SettingsProblem::Kind::NotInteger);
    EXPECT_EQ(problems[0].text, "yes");
    EXPECT_EQ(problems[1].kind, SettingsProblem::Kind::Missing);
    EXPECT_NE(settings_problems_message(problems).find(settings.path()), std::string::npos);
    EXPECT_EQ(state.save_place_flg, 1);
    EXPECT_EQ(state.save_path, "/p.m3u");
    EXPECT_EQ(state.auto_end_flg, 0);
    EXPECT_EQ(state.out_type, 1);
    // The next OK rewrites it whole.
    dialog.Command1_Click();
    EXPECT_EQ(stored(), "1,\"/p.m3u\",0,0,1\r\n");
}

TEST_F(OptionsFixture, ASettingsFileThatCannotBeCreatedIsReportedOnce) {
    // "plain" is a file, so no path below it can be created.
    tree.file("plain");
    const SettingsFile nowhere(tree.path("plain/TOVEN.ini"));
    OptionsDialog other(state, nowhere, host);
    const auto problems = run_settings_step(nowhere, state, other);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, SettingsProblem::Kind::CannotCreate);
    EXPECT_EQ(state.save_path, state.default_file);
    // Nothing has set this dialog's Text1, so the settings step itself must have put the default
    // there.
    EXPECT_EQ(other.form().Text1(), state.default_file);
}

TEST_F(OptionsFixture, ThePathFieldIsStoredUnchanged) {
    start();
    // Backslashes are not escaped, and "ab" gets no folder or extension added.
    for (const char* path : {"/home/u/list.m3u", R"(\\server\share\list.m3u)", "C:\\Music\\list.m3u", "ab"}) {
        dialog.popup_mnu_opn_Click();
        dialog.form().set_Text1(path);
        dialog.Command1_Click();
        EXPECT_EQ(stored(), std::string("0,\"") + path + "\",0,0,1\r\n");
        EXPECT_EQ(state.save_path, path);
    }
}

TEST_F(OptionsFixture, TickBoxReactions) {
    start();
    form().set_Check1(1);
    EXPECT_EQ(state.save_place_flg, 1);
    EXPECT_TRUE(form().Command3_enabled());
    EXPECT_EQ(form().Text1_colour(), PathFieldColour::WindowBackground);
    // The path field stays disabled even when ticked; the tick enables the browse button and
    // changes the colour.
    EXPECT_FALSE(form().Text1_enabled());
    form().set_Check1(0);
    EXPECT_EQ(state.save_place_flg, 0);
    EXPECT_FALSE(form().Command3_enabled());
    EXPECT_EQ(form().Text1_colour(), PathFieldColour::ButtonFace);

    form().set_Check2(1);
    EXPECT_TRUE(form().Check3_enabled());
    form().set_Check3(1);
    EXPECT_EQ(state.no_add_chk_flg, 1);
    form().set_Check2(0);  // leaves Check3's tick and its flag
    EXPECT_EQ(state.auto_end_flg, 0);
    EXPECT_FALSE(form().Check3_enabled());
    EXPECT_EQ(form().Check3(), 1);
    EXPECT_EQ(state.no_add_chk_flg, 1);

    // A box whose state stays the same runs no reaction.
    state.save_place_flg = 5;
    form().set_Check1(1);
    // The first tick was a real change from 0 to 1 and overwrote the marker 5, so it is set again.
    // The second finds the box at 1 already and has to leave the marker alone.
    state.save_place_flg = 5;
    const int before = host.changes;
    form().set_Check1(1);
    EXPECT_EQ(state.save_place_flg, 5);
    EXPECT_EQ(host.changes, before);

    form().select_Option2();
    EXPECT_EQ(state.out_type, 0);
    EXPECT_FALSE(form().Option1());
    form().select_Option1();
    EXPECT_EQ(state.out_type, 1);
    EXPECT_FALSE(form().Option2());
}

TEST_F(OptionsFixture, CancelKeepsTheFileAndTheNewFlagsUntilTheNextRead) {
    start();
    const std::string before = stored();
    dialog.popup_mnu_opn_Click();
    form().set_Check2(1);
    form().select_Option2();
    dialog.Command2_Click();
    EXPECT_FALSE(dialog.exists());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(state.auto_end_flg, 1);
    EXPECT_EQ(state.out_type, 0);

    // Opening reads the file again, which is what takes back the flags that the cancel left
    // changed.
    EXPECT_TRUE(dialog.popup_mnu_opn_Click().empty());
    EXPECT_TRUE(form().visible());
    EXPECT_EQ(form().Check2(), 0);
    EXPECT_TRUE(form().Option1());
    EXPECT_EQ(state.auto_end_flg, 0);
    EXPECT_EQ(state.out_type, 1);
}

TEST_F(OptionsFixture, OkWithAnEmptyPathAsksForASaveLocation) {
    start();
    const std::string before = stored();
    // The path is required even with the box unticked, although the chosen place is not in use
    // then.
    for (int ticked : {0, 1}) {
        form().set_Check1(ticked);
        form().set_Text1("");
        dialog.Command1_Click();
        ASSERT_EQ(host.messages.size(), static_cast<std::size_t>(ticked + 1));
        EXPECT_EQ(host.messages.back(),
                  std::make_pair(std::string("保存場所を指定してください"), std::string("保存場所を指定してください")));
        EXPECT_TRUE(dialog.exists());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(OptionsFixture, OkThatCannotStoreShowsWhyAndStaysOpen) {
    start();
    // The path stands between double quotes in the record, so one that holds a quote is refused
    // and the message names it.
    form().set_Text1("/a \"quoted\" name.m3u");
    dialog.Command1_Click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].first.find("/a \"quoted\" name.m3u"), std::string::npos);
    EXPECT_TRUE(dialog.exists());

    const SettingsFile nowhere(tree.path("gone/TOVEN.ini"));
    OptionsDialog other(state, nowhere, host);
    other.form().set_Text1("/x.m3u");
    other.Command1_Click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_NE(host.messages[1].first.find(nowhere.path()), std::string::npos);
    EXPECT_TRUE(other.exists());
}

TEST_F(OptionsFixture, BrowseResults) {
    struct Case {
        const char* chosen;
        const char* select_file;
    };
    // ".m3u" is added unless the name ends in it, in either case. Another extension is kept and
    // not replaced, and "/x/m3u" has no dot, so it gets the ending too.
    const Case cases[] = {
        {"/x/list", "/x/list.m3u"},
        {"/x/a.M3U", "/x/a.M3U"},
        {"/x/a.m3u", "/x/a.m3u"},
        {"/x/a.htm", "/x/a.htm.m3u"},
        {"/x/m3u", "/x/m3u.m3u"},
    };
    start();
    for (const auto& c : cases) {
        host.answers.push_back(std::string(c.chosen));
        dialog.Command3_Click();
        EXPECT_EQ(state.select_flg, -1);
        EXPECT_EQ(state.select_file, c.select_file) << c.chosen;
        // browse_name keeps the answer as given, before any ending is added.
        EXPECT_EQ(dialog.browse_name(), c.chosen);
        EXPECT_EQ(form().Text1(), c.select_file);
    }
}

TEST_F(OptionsFixture, ABrowseOpensWhereTheLastChoiceWasAndACancelForgetsIt) {
    start();
    dialog.Command3_Click();  // cancelled
    ASSERT_EQ(host.requests.size(), 1u);
    const SaveFileRequest& first = host.requests[0];
    EXPECT_EQ(first.title, "名前を付けて保存");
    ASSERT_EQ(first.filters.size(), 2u);
    EXPECT_EQ(first.filters[0], std::make_pair(std::string("m3uファイル(*.m3u)"), std::string("*.m3u")));
    EXPECT_EQ(first.filters[1], std::make_pair(std::string("すべてのファイル(*.*)"), std::string("*.*")));
    EXPECT_EQ(first.initial_folder, state.desktop_path + "/");
    EXPECT_EQ(first.initial_name, "");
    EXPECT_EQ(state.select_flg, -1);
    EXPECT_EQ(state.select_file, "");

    host.answers.push_back(std::string("/x/one.m3u"));
    dialog.Command3_Click();
    dialog.Command2_Click();  // closed; browse_name survives
    dialog.popup_mnu_opn_Click();
    dialog.Command3_Click();  // cancelled
    // Requests 0 and 1 were the cancelled browse and the one answered with one.m3u; this is the
    // third. Its cancel clears browse_name, so the fourth opens with no name.
    EXPECT_EQ(host.requests[2].initial_name, "/x/one.m3u");
    EXPECT_EQ(dialog.browse_name(), "");
    EXPECT_EQ(state.select_file, "/x/one.m3u");  // kept
    dialog.Command3_Click();
    EXPECT_EQ(host.requests[3].initial_name, "");
}

TEST_F(OptionsFixture, LifecycleCreatedHiddenDestroyedOnCloseRecreatedUnticked) {
    EXPECT_FALSE(dialog.exists());
    state.save_place_flg = 1;
    EXPECT_EQ(dialog.Check1(), 0);  // reading creates it, hidden and unticked
    EXPECT_TRUE(dialog.exists());
    EXPECT_FALSE(form().visible());
    EXPECT_TRUE(form().Command3_enabled());  // the load reaction saw save_place_flg
    EXPECT_EQ(host.created, 1);

    form().set_Check1(1);
    form().set_Text1("/x.m3u");
    dialog.close();
    EXPECT_FALSE(dialog.exists());
    EXPECT_EQ(host.destroyed, 1);
    dialog.close();  // closing a closed dialog changes nothing
    EXPECT_EQ(host.destroyed, 1);

    // Nothing typed or ticked is carried over from the closed form.
    EXPECT_EQ(dialog.Check1(), 0);
    EXPECT_EQ(form().Text1(), "");
    EXPECT_EQ(host.created, 2);
    form().show();
    form().show();
    EXPECT_TRUE(form().visible());
    EXPECT_EQ(host.created, 2);
}

TEST_F(OptionsFixture, TheLoadReactionLooksUpTheDesktopAgain) {
    host.desktop = tree.folder("Elsewhere");
    // The fixture put the first folder into desktop_path; creating the form is enough to replace
    // it.
    dialog.form();
    EXPECT_EQ(state.desktop_path, host.desktop);
}

}  // namespace
}  // namespace korimba
