/*
 * Drives the options dialog's model through the session, from startup to OK, cancel and browse,
 * and compares three places: the dialog's draft, the program state and the settings file. Startup
 * loads the file into both draft and state; edits then change the draft, and a successful OK
 * writes the file, updates the state and closes the dialog. Cancel drops the draft, while an OK
 * that cannot store tells why and leaves the dialog open. The fixture counts creations and
 * closings through on_change, and a recording view supplies the browse answers and collects the
 * notices.
 */
#include <gtest/gtest.h>

#include "NativePaths.h"
#include "SessionFixture.h"
#include "core/output/OutputPath.h"
#include "core/session/UserTexts.h"
#include "core/settings/OptionsModel.h"

namespace korimba {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// The options dialog's model as the session owns it; start() is the window's startup.
struct OptionsFixture : testing::SessionFixture {
    int created = 0;    // the dialog came into existence
    int destroyed = 0;  // it was closed
    int changes = 0;    // on_change calls
    // Whether the dialog existed at the previous on_change call; comparing it with exists() shows
    // a creation or a closing.
    bool existed = false;

    OptionsFixture() {
        // Set in the constructor, before start(), so that the creation during startup is counted
        // as well.
        options().on_change = [this] {
            ++changes;
            // Counts only a flip: if the dialog existed before, it has now been closed, otherwise
            // it has just been created. Other changes raise `changes` alone.
            if (options().exists() != existed) ++(existed ? destroyed : created);
            existed = options().exists();
        };
    }
    std::string stored() { return read_bytes(settings_path()); }
    // Joins the problems of each settings notice in the order they were told, so a test can check
    // them without caring how they were spread over notices.
    std::vector<SettingsProblem> told_problems() const {
        std::vector<SettingsProblem> out;
        for (const auto& n : view.told(Notice::Kind::SettingsProblems))
            out.insert(out.end(), n.problems.begin(), n.problems.end());
        return out;
    }
};

TEST_F(OptionsFixture, FirstStartWithoutAFileCreatesTheDefaults) {
    start();
    EXPECT_TRUE(view.notices.empty());
    // The fields are: save to the chosen place, path, quit after output, skip the question,
    // format. In the format field 1 is the playlist and 0 the HTML list.
    EXPECT_EQ(stored(), "0,\"" + favorites() + "\",0,0,1\r\n");
    EXPECT_EQ(options().path_text(), favorites());
    EXPECT_FALSE(options().save_to_chosen_place());
    EXPECT_FALSE(options().quit_after_output());
    EXPECT_FALSE(options().skip_add_question());
    EXPECT_FALSE(options().skip_add_question_enabled());
    EXPECT_EQ(options().format(), OutputFormat::Playlist);
    EXPECT_EQ(options().path_field_colour(), PathFieldColour::ButtonFace);
    EXPECT_FALSE(options().browse_enabled());
    // Startup leaves the dialog in existence but hidden, which is why other tests can edit
    // options() straight after start().
    EXPECT_TRUE(options().exists());
    EXPECT_FALSE(options().shown());
    EXPECT_EQ(state().desktop_path, desktop);
    // With no stored path, the default file also serves as the save path, although the box for a
    // chosen place is off.
    EXPECT_EQ(state().default_file, favorites());
    EXPECT_EQ(state().save_path, favorites());
    EXPECT_FALSE(state().use_save_path);
    EXPECT_FALSE(state().quit_after_output);
    EXPECT_FALSE(state().skip_add_question);
    EXPECT_EQ(state().format, OutputFormat::Playlist);
    EXPECT_EQ(created, 1);
}

TEST_F(OptionsFixture, AStoredRecordIsShownAndGovernsTheState) {
    start_with("1,\"/lists/my list.m3u\",1,1,0\r\n");
    EXPECT_TRUE(view.notices.empty());
    EXPECT_TRUE(state().use_save_path);
    EXPECT_EQ(state().save_path, "/lists/my list.m3u");
    EXPECT_EQ(options().path_text(), "/lists/my list.m3u");
    EXPECT_EQ(options().path_field_colour(), PathFieldColour::WindowBackground);
    EXPECT_TRUE(options().browse_enabled());
    EXPECT_TRUE(options().save_to_chosen_place());
    EXPECT_TRUE(options().quit_after_output());
    // The skip box can be used here because quit after output is on.
    EXPECT_TRUE(options().skip_add_question_enabled());
    EXPECT_TRUE(options().skip_add_question());
    EXPECT_EQ(options().format(), OutputFormat::HtmlList);
    EXPECT_TRUE(state().quit_after_output);
    EXPECT_TRUE(state().skip_add_question);
    EXPECT_EQ(state().format, OutputFormat::HtmlList);
}

TEST_F(OptionsFixture, StoredValuesCountAsOnOrOffAndOkWritesZeroOrOne) {
    // 5 and -7 count as on because they are not zero. Format 2 is read as the HTML list, so the OK
    // below turns the three values into 1, 1 and 0.
    start_with("5,\"/p.m3u\",0,-7,2\r\n");
    EXPECT_TRUE(state().use_save_path);
    EXPECT_TRUE(state().skip_add_question);
    EXPECT_EQ(state().format, OutputFormat::HtmlList);
    EXPECT_EQ(options().format(), OutputFormat::HtmlList);
    session.accept_options();
    EXPECT_EQ(stored(), "1,\"/p.m3u\",0,1,0\r\n");
    // A stored OK closes the dialog.
    EXPECT_FALSE(options().exists());

    start_with("0,\"/p.m3u\",0,0,0\r\n");
    options().select_format(OutputFormat::Playlist);
    session.accept_options();
    EXPECT_EQ(stored(), "0,\"/p.m3u\",0,0,1\r\n");  // 1, never -1
}

TEST_F(OptionsFixture, SkipOnWithQuitOffIsTickedButDisabled) {
    start_with("0,\"/p.m3u\",0,1,1\r\n");
    EXPECT_TRUE(options().skip_add_question());
    // Whether the box can be used follows the quit box alone; its tick is kept, and the state
    // takes the stored value even while the box is disabled.
    EXPECT_FALSE(options().skip_add_question_enabled());
    EXPECT_TRUE(state().skip_add_question);
}

TEST_F(OptionsFixture, ABrokenFileNeverStopsTheProgramAndIsTold) {
    // Three of the five fields are present, and the third is not a number.
    start_with("1,\"/p.m3u\",yes\r\n");
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].kind, Notice::Kind::SettingsProblems);
    EXPECT_EQ(view.notices[0].title(), kSettingsProblemTitle);
    EXPECT_NE(view.notices[0].text().find(settings_path()), std::string::npos);
    const auto problems = told_problems();
    // Just the first absent field is reported. The format is absent too and falls back to the
    // playlist without a third problem.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].kind, SettingsProblem::Kind::NotInteger);
    EXPECT_EQ(problems[0].field, "quit_after_output");
    EXPECT_EQ(problems[0].text, "yes");
    EXPECT_EQ(problems[1].kind, SettingsProblem::Kind::Missing);
    EXPECT_EQ(problems[1].field, "skip_add_question");
    // The fields before the bad one stay in force; a broken record is not thrown away as a whole.
    EXPECT_TRUE(state().use_save_path);
    EXPECT_EQ(state().save_path, "/p.m3u");
    EXPECT_FALSE(state().quit_after_output);
    EXPECT_EQ(state().format, OutputFormat::Playlist);
    // The next OK rewrites it whole.
    session.accept_options();
    EXPECT_EQ(stored(), "1,\"/p.m3u\",0,0,1\r\n");
}

TEST_F(OptionsFixture, ASettingsFileThatCannotBeCreatedIsToldOnce) {
    // "plain" is a file, so nothing can be created below it. Unlike a folder without write
    // permission, this also fails for a user with full rights.
    tree.file("plain");
    SessionEnvironment nowhere = environment();
    nowhere.settings_path = tree.path("plain/TOVEN.ini");
    // The second session gets a view of its own, which keeps its notices apart from those of the
    // fixture's session.
    testing::RecordingView other_view;
    Session other(other_view, nowhere);
    other.start(SettingsUse::CreateIfMissing);
    ASSERT_EQ(other_view.notices.size(), 1u);
    ASSERT_EQ(other_view.notices[0].problems.size(), 1u);
    EXPECT_EQ(other_view.notices[0].problems[0].kind, SettingsProblem::Kind::CannotCreate);
    // The session carries on with the default path after telling the problem.
    EXPECT_EQ(other.state().save_path, favorites());
    EXPECT_EQ(other.options().path_text(), favorites());
}

TEST_F(OptionsFixture, ThePathFieldIsStoredUnchanged) {
    start();
    // Backslashes must not be doubled or turned into "/", and "ab" shows that a bare name without
    // folder or ending is stored as typed.
    for (const char* path : {"/home/u/list.m3u", R"(\\server\share\list.m3u)", "C:\\Music\\list.m3u", "ab"}) {
        // The OK of the previous round closed the dialog, so each round opens it again.
        session.open_options();
        options().set_path_text(path);
        session.accept_options();
        EXPECT_EQ(stored(), std::string("0,\"") + path + "\",0,0,1\r\n");
        // The state takes the path even though the box for a chosen place is off, as the leading 0
        // in the record shows.
        EXPECT_EQ(state().save_path, path);
        EXPECT_FALSE(options().exists());
    }
}

TEST_F(OptionsFixture, TickBoxReactionsChangeTheDraftAndOkCommitsIt) {
    start();
    // A copy, so that the draft edits below can be compared with the state as it was before them.
    const ProgramState before = state();
    options().set_save_to_chosen_place(true);
    EXPECT_TRUE(options().browse_enabled());
    EXPECT_EQ(options().path_field_colour(), PathFieldColour::WindowBackground);
    options().set_save_to_chosen_place(false);
    EXPECT_FALSE(options().browse_enabled());
    EXPECT_EQ(options().path_field_colour(), PathFieldColour::ButtonFace);

    options().set_quit_after_output(true);
    EXPECT_TRUE(options().skip_add_question_enabled());
    options().set_skip_add_question(true);
    options().set_quit_after_output(false);  // leaves the skip's tick
    EXPECT_FALSE(options().skip_add_question_enabled());
    EXPECT_TRUE(options().skip_add_question());

    // A box whose state stays the same runs no reaction.
    options().set_save_to_chosen_place(true);
    // Taken after the box is ticked, so the second, equal call is the one being measured.
    const int before_changes = changes;
    options().set_save_to_chosen_place(true);
    EXPECT_EQ(changes, before_changes);

    options().select_format(OutputFormat::HtmlList);
    EXPECT_EQ(options().format(), OutputFormat::HtmlList);
    options().select_format(OutputFormat::Playlist);
    EXPECT_EQ(options().format(), OutputFormat::Playlist);
    options().select_format(OutputFormat::HtmlList);

    // Nothing of it reached the program state yet.
    EXPECT_EQ(state().use_save_path, before.use_save_path);
    EXPECT_EQ(state().quit_after_output, before.quit_after_output);
    EXPECT_EQ(state().skip_add_question, before.skip_add_question);
    EXPECT_EQ(state().format, before.format);

    session.accept_options();
    EXPECT_TRUE(view.notices.empty());
    EXPECT_FALSE(options().exists());
    EXPECT_TRUE(state().use_save_path);
    EXPECT_FALSE(state().quit_after_output);
    EXPECT_TRUE(state().skip_add_question);
    EXPECT_EQ(state().format, OutputFormat::HtmlList);
    // The skip is stored as 1 although quit is off and its box is disabled: OK writes the tick
    // itself, not whether it can be used.
    EXPECT_EQ(stored(), "1,\"" + favorites() + "\",0,1,0\r\n");
}

TEST_F(OptionsFixture, CancelAndAFailedOkLeaveTheStateAndTheFileAsTheyWere) {
    // Each way out of the dialog that is not a stored OK drops the whole draft.
    enum class Way { Cancel, OkThatCannotStore };
    for (const Way way : {Way::Cancel, Way::OkThatCannotStore}) {
        // Each way starts from the same record, with every option at the value the draft is about
        // to change.
        start_with("0,\"" + favorites() + "\",0,0,1\r\n");
        const std::string before = stored();
        session.open_options();
        options().set_save_to_chosen_place(true);
        options().set_quit_after_output(true);
        options().set_skip_add_question(true);
        options().select_format(OutputFormat::HtmlList);
        // Queued before the browse, which asks the view for its answer during the call. Without a
        // queued answer the browse counts as cancelled.
        view.answers.push_back(std::string("/x/chosen.m3u"));
        session.browse_for_output();
        if (way == Way::Cancel) {
            options().cancel();
            EXPECT_FALSE(options().exists());
        } else {
            options().set_path_text("/a \"quoted\" name.m3u");  // a name the record cannot hold
            session.accept_options();
            // The failed OK keeps the dialog and its draft, so a cancel is still needed to drop
            // them.
            EXPECT_TRUE(options().shown());
            options().cancel();
        }
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(state().use_save_path);
        EXPECT_FALSE(state().quit_after_output);
        EXPECT_FALSE(state().skip_add_question);
        EXPECT_EQ(state().format, OutputFormat::Playlist);
        // The browse above had an answer, but that went into the draft; the state must not have
        // learned of it.
        EXPECT_FALSE(state().browsed);
        EXPECT_EQ(state().chosen_file, "");

        // A drop and いいえ write what the settings say, and the completion message follows.
        const std::string folder = tree.folder("Cancelled" + std::to_string(static_cast<int>(way)));
        tree.file("Cancelled" + std::to_string(static_cast<int>(way)) + "/a.mp3");
        // The failed OK has left a notice behind; the checks below are about the drop alone.
        view.clear();
        session.take_drop({folder});
        ASSERT_TRUE(view.question_open);
        session.answer(AddFilesAnswer::No);
        // The draft had quit after output ticked. A quit here would mean that the dropped draft
        // still had an effect.
        EXPECT_EQ(view.count("quit"), 0);
        ASSERT_EQ(view.told(Notice::Kind::Written).size(), 1u);
        EXPECT_EQ(view.told(Notice::Kind::Written)[0].path, favorites());
        EXPECT_EQ(view.told(Notice::Kind::Written)[0].format, OutputFormat::Playlist);
        // rfind(text, 0) looks at position 0 alone, so a result of 0 means that the file begins
        // with this line.
        EXPECT_EQ(read_bytes(favorites()).rfind(folder + platform::kNativeSeparator + "a.mp3\r\n", 0), 0u);
        ::remove(favorites().c_str());
    }
}

TEST_F(OptionsFixture, OpeningTellsWhatIsWrongWithTheFile) {
    start();
    // The file is changed while the session runs. Opening the dialog must read it again, or the
    // broken format and the new path would go unnoticed.
    write_bytes(settings_path(), "1,\"/p.m3u\",0,0,x\r\n");
    view.clear();
    session.open_options();
    EXPECT_TRUE(options().shown());
    const auto problems = told_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "format");
    // The good fields of the new record are shown, although its format field is reported.
    EXPECT_EQ(options().path_text(), "/p.m3u");
    EXPECT_TRUE(options().save_to_chosen_place());
}

TEST_F(OptionsFixture, OkWithAnEmptyPathAsksForASaveLocation) {
    start();
    const std::string before = stored();
    // The path is required in both states of the box, not just when the chosen place is in use.
    for (bool ticked : {false, true}) {
        options().set_save_to_chosen_place(ticked);
        options().set_path_text("");
        session.accept_options();
        // The view is not cleared between rounds, so the second refusal brings the count to 2.
        ASSERT_EQ(view.notices.size(), ticked ? 2u : 1u);
        const Notice& n = view.notices.back();
        EXPECT_EQ(n.kind, Notice::Kind::OptionsNeedPath);
        EXPECT_EQ(n.text(), "保存場所を指定してください");
        EXPECT_EQ(n.title(), "保存場所を指定してください");
        EXPECT_TRUE(n.about_options());
        // The dialog stays open, and the next round goes on editing the same draft.
        EXPECT_TRUE(options().exists());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(OptionsFixture, OkWithAReadOnlySettingsFileSaysSoAndKeepsIt) {
    start();
    const std::string before = stored();
#ifdef _WIN32
    // An ASSERT, because with a file that can still be written the rest of the test would prove
    // nothing.
    ASSERT_TRUE(::SetFileAttributesW(testing::temp_tree_detail::long_form(settings_path()).c_str(),
                                     FILE_ATTRIBUTE_READONLY));
#else
    ::chmod(settings_path().c_str(), 0444);
#endif
    options().set_path_text("/x.m3u");
    session.accept_options();
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].kind, Notice::Kind::SettingsNotStored);
    EXPECT_EQ(view.notices[0].text(), "設定ファイルは読み取り専用のため書き込みませんでした。\n" + settings_path() +
                                          "\n元の設定ファイルはそのままです。");
    EXPECT_TRUE(options().exists());
    // The refusal must leave the old record byte for byte as it was.
    EXPECT_EQ(stored(), before);
}

TEST_F(OptionsFixture, OkThatCannotStoreTellsWhyAndStaysOpen) {
    start();
    // The record puts the path between double quotes, so a path that contains them cannot be
    // stored.
    options().set_path_text("/a \"quoted\" name.m3u");
    session.accept_options();
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].kind, Notice::Kind::SettingsNotStored);
    EXPECT_EQ(view.notices[0].title(), kOptionsCaption);
    EXPECT_NE(view.notices[0].text().find("/a \"quoted\" name.m3u"), std::string::npos);
    EXPECT_TRUE(options().exists());
    // The refused text stays in the field, where it can be corrected.
    EXPECT_EQ(options().path_text(), "/a \"quoted\" name.m3u");

    // A settings file whose folder is gone: a model of its own, as no startup would create that.
    const SettingsFile nowhere(tree.path("gone/TOVEN.ini"));
    ProgramState other_state;
    // The model gets a state and a settings file apart from the session's; the function supplies
    // the desktop folder when the model asks for it.
    OptionsModel other(other_state, nowhere, [this] { return desktop; });
    other.set_path_text("/x.m3u");
    // Called directly, accept() returns the outcome and its problems. The notices seen in the
    // other tests come from going through the session.
    const OptionsModel::Acceptance acceptance = other.accept();
    EXPECT_EQ(acceptance.outcome, OptionsModel::Acceptance::Outcome::NotStored);
    ASSERT_EQ(acceptance.problems.size(), 1u);
    EXPECT_EQ(acceptance.problems[0].kind, SettingsProblem::Kind::CannotWrite);
    EXPECT_EQ(acceptance.problems[0].path, nowhere.path());
    EXPECT_TRUE(other.exists());
}

TEST_F(OptionsFixture, BrowseResults) {
    struct Case {
        // In order: the save dialog's answer, the name the browse remembers, and the output file
        // made from it.
        std::string chosen, browse_name, chosen_file;
    };
    // ".m3u" is added unless the name already ends in ".m3u" or ".m3u8", in either case.
    // "/x/a.htm" therefore gets a second ending, and "/x/m3u" gets one because it has no dot. The
    // length 12 in the last row counts 6 bytes of "/x/cut", the NUL and 5 of "after"; without it
    // the string would stop at the NUL.
    const Case cases[] = {
        {"/x/list", "/x/list", "/x/list.m3u"},
        {"/x/a.M3U", "/x/a.M3U", "/x/a.M3U"},
        {"/x/a.m3u", "/x/a.m3u", "/x/a.m3u"},
        {"/x/a.m3u8", "/x/a.m3u8", "/x/a.m3u8"},
        {"/x/a.M3U8", "/x/a.M3U8", "/x/a.M3U8"},
        {"/x/a.htm", "/x/a.htm", "/x/a.htm.m3u"},
        {"/x/m3u", "/x/m3u", "/x/m3u.m3u"},
        {std::string("/x/cut\0after", 12), "/x/cut", "/x/cut.m3u"},  // a NUL ends the answer
    };
    start();
    for (const auto& c : cases) {
        session.open_options();
        options().set_save_to_chosen_place(true);
        // From the second round on this is the previous round's choice, so the check below would
        // notice a browse that wrote to the state too early.
        const std::string earlier = state().chosen_file;
        view.answers.push_back(c.chosen);
        session.browse_for_output();
        EXPECT_EQ(options().browse_name(), c.browse_name);
        EXPECT_EQ(options().path_text(), c.chosen_file);
        EXPECT_EQ(state().chosen_file, earlier) << "the draft only, until OK";
        session.accept_options();
        EXPECT_TRUE(state().browsed);
        EXPECT_EQ(state().chosen_file, c.chosen_file) << c.chosen;
        // Once OK has stored a browsed file, that file is where the output goes.
        EXPECT_EQ(output_path(state()), c.chosen_file);
    }
}

TEST_F(OptionsFixture, ABrowseOpensOnTheCurrentTargetAndACancelChangesNothing) {
    start_with("1,\"/lists/stored.m3u\",0,0,1\r\n");
    session.open_options();
    session.browse_for_output();  // cancelled
    // A cancelled browse has still asked the view once, and the request shows what the dialog was
    // opened with.
    ASSERT_EQ(view.requests.size(), 1u);
    const SaveFileRequest& first = view.requests[0];
    EXPECT_EQ(first.title, "名前を付けて保存");
    ASSERT_EQ(first.filters.size(), 2u);
    EXPECT_EQ(first.filters[0], std::make_pair(std::string("m3uファイル(*.m3u)"), std::string("*.m3u")));
    EXPECT_EQ(first.filters[1], std::make_pair(std::string("すべてのファイル(*.*)"), std::string("*.*")));
    // The folder offered is the desktop with a closing separator, even though the name beside it
    // is a full path elsewhere.
    EXPECT_EQ(first.initial_folder, desktop + platform::kNativeSeparator);
    EXPECT_EQ(first.initial_name, "/lists/stored.m3u");
    EXPECT_TRUE(first.overwrite_prompt);
    EXPECT_TRUE(first.path_must_exist);
    EXPECT_TRUE(first.hide_read_only);
    // A cancelled browse must not count as a choice, or the stored path would lose its say over
    // the output.
    EXPECT_FALSE(state().browsed);
    EXPECT_EQ(options().path_text(), "/lists/stored.m3u");

    // OK after a cancelled browse: the stored path still governs every later output.
    session.accept_options();
    EXPECT_TRUE(view.notices.empty());
    EXPECT_EQ(output_path(state()), "/lists/stored.m3u");

    session.open_options();
    view.answers.push_back(std::string("/x/one.m3u"));
    session.browse_for_output();
    session.browse_for_output();  // cancelled: the first choice stays
    // Requests are counted over the whole test: 0 was the cancelled browse before the first OK, 1
    // gave "/x/one.m3u", and 2 is the one just cancelled. It opens on the earlier choice, not on
    // the stored path.
    EXPECT_EQ(view.requests[2].initial_name, "/x/one.m3u");
    EXPECT_EQ(options().browse_name(), "/x/one.m3u");
    EXPECT_EQ(options().path_text(), "/x/one.m3u");
    view.answers.push_back(std::string());  // an empty answer counts as a cancel
    session.browse_for_output();
    EXPECT_EQ(options().path_text(), "/x/one.m3u");
    session.accept_options();
    EXPECT_EQ(output_path(state()), "/x/one.m3u");
    // The OK also makes the browsed file the save path, so the two no longer differ.
    EXPECT_EQ(state().save_path, "/x/one.m3u");

    // A dialog that has no path opens the save dialog on the output target.
    session.open_options();
    options().set_path_text("");
    session.browse_for_output();
    EXPECT_EQ(view.requests.back().initial_name, "/x/one.m3u");
}

TEST_F(OptionsFixture, LifecycleCreatedHiddenClosedAndCreatedAgainUnticked) {
    EXPECT_FALSE(options().exists());
    // Set by hand with no dialog in existence, to show below which parts of a new dialog follow
    // the state and which do not.
    state().use_save_path = true;
    // Reading shows the state of creation and creates nothing.
    EXPECT_FALSE(options().save_to_chosen_place());
    EXPECT_EQ(options().path_text(), "");
    // No format is selected until a load or a click picks one, so there is a third answer besides
    // the two formats.
    EXPECT_FALSE(options().format().has_value());
    EXPECT_FALSE(options().exists());

    // The output step's touch creates it hidden and unticked.
    options().settle_path_field();
    EXPECT_TRUE(options().exists());
    EXPECT_FALSE(options().shown());
    EXPECT_FALSE(options().save_to_chosen_place());
    // The box is unticked and yet browsing is enabled: creation takes the button from the state
    // but not the tick, so the two may disagree until the box is changed.
    EXPECT_TRUE(options().browse_enabled());  // the load reaction saw use_save_path
    EXPECT_EQ(options().path_text(), favorites());
    EXPECT_EQ(created, 1);

    options().set_save_to_chosen_place(true);
    options().set_path_text("/x.m3u");
    // Closing drops the edits; neither the tick nor "/x.m3u" may come back with the next dialog.
    options().close();
    EXPECT_FALSE(options().exists());
    EXPECT_EQ(destroyed, 1);
    options().close();  // closing a closed dialog changes nothing
    EXPECT_EQ(destroyed, 1);

    // False is what a new box holds already. The call still creates the dialog, although it
    // changes no tick.
    options().set_quit_after_output(false);  // any touch creates it
    EXPECT_FALSE(options().save_to_chosen_place());
    // Empty this time, because settle_path_field() was not called on the new dialog.
    EXPECT_EQ(options().path_text(), "");
    EXPECT_FALSE(options().format().has_value());
    EXPECT_EQ(created, 2);
    session.open_options();
    // A second open finds the dialog there and must not create another, so the count stays at 2.
    session.open_options();
    EXPECT_TRUE(options().shown());
    EXPECT_EQ(created, 2);
}

TEST_F(OptionsFixture, TheLoadReactionLooksUpTheDesktopAgain) {
    // The folder changes before the dialog is first touched, and no start() has run, so the state
    // can only learn it from the dialog's creation.
    desktop = tree.folder("Elsewhere");
    options().set_path_text("");
    EXPECT_EQ(state().desktop_path, desktop);

    // A desktop lookup that holds a NUL is cut there.
    options().close();
    // The length 16 covers 12 bytes of "/home/u/Desk", the NUL and 3 of "top", which keeps the NUL
    // inside the string.
    desktop = testing::native(std::string("/home/u/Desk\0top", 16));
    options().set_path_text("");
    EXPECT_EQ(state().desktop_path, testing::native("/home/u/Desk"));
}

}  // namespace
}  // namespace korimba
