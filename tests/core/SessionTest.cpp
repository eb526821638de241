#include <gtest/gtest.h>

#include <functional>

#include "core/collection/Intake.h"
#include "TempTree.h"

namespace korimba {
namespace {

using testing::TempTree;

// Stands in for the main window: records every step the intake asks for.
class RecordingHost : public IntakeHost {
public:
    std::vector<std::string> calls;
    std::function<void()> on_yield;      // runs inside the search, as window events would
    std::function<void()> on_save_pass;  // the output step
    int yields = 0;

    void set_caption(const std::string& caption) override { calls.push_back("caption " + caption); }
    void set_timer_enabled(bool enabled) override { calls.push_back(enabled ? "timer on" : "timer off"); }
    void hide_status_frame() override { calls.push_back("hide frame"); }
    void set_status_text(const std::string& text) override { calls.push_back("status '" + text + "'"); }
    void kakunin() override { calls.push_back("kakunin"); }
    void save_pass() override {
        calls.push_back("save_pass");
        if (on_save_pass) on_save_pass();
    }
    void yield() override {
        ++yields;
        if (on_yield) {
            auto once = std::move(on_yield);
            on_yield = nullptr;
            once();
        }
    }
};

struct IntakeFixture : ::testing::Test {
    TempTree tree;
    Collection collection;
    ProgramState state;
    RecordingHost host;
    Intake intake{collection, state, host};

    IntakeFixture() { collection.Text3 = "1990/01/01 00:00:00"; }
    std::vector<std::string> candidates() const { return collection.List2.entries(); }
};

TEST_F(IntakeFixture, DroppingAFolderGathersItsMediaAndAsksToAddMore) {
    const auto a = tree.file("Album/01 intro.mp3");
    const auto b = tree.file("Album/CD2/10 end.OGG");
    tree.file("Album/cover.jpg");
    intake.drop(std::vector<std::string>{tree.path("Album")});

    EXPECT_EQ(candidates(), (std::vector<std::string>{a, b}));  // the folder itself was cleaned away
    EXPECT_EQ(host.calls, (std::vector<std::string>{"caption 検索中", "timer on", "timer off", "hide frame",
                                                    "status ''", "kakunin", "caption m3u 作るぞ"}));
    EXPECT_EQ(collection.List1, std::deque<std::string>{tree.path("Album")});
    EXPECT_EQ(collection.Text2, tree.path("Album"));
}

TEST_F(IntakeFixture, TheThresholdFromText3KeepsOldFilesOut) {
    const auto recent = tree.file("recent.mp3");
    TempTree::set_write_time(tree.file("old.mp3"), 946684800);  // 2000-01-01
    collection.Text3 = "2005/06/01 12:00:00";
    intake.drop(std::vector<std::string>{tree.root()});
    EXPECT_EQ(candidates(), std::vector<std::string>{recent});
}

TEST_F(IntakeFixture, EachPathGetsItsOwnFinderInDropOrder) {
    tree.file("one/a.mp3");
    tree.file("two/b.mp3");
    intake.drop(std::vector<std::string>{tree.path("two"), tree.path("one")});
    EXPECT_EQ(collection.List1, (std::deque<std::string>{tree.path("one"), tree.path("two")}));  // newest first
    EXPECT_EQ(collection.Text2, tree.path("one"));
    EXPECT_EQ(candidates(), (std::vector<std::string>{tree.path("one/a.mp3"), tree.path("two/b.mp3")}));
}

TEST_F(IntakeFixture, DroppedFilesAddThemselvesAndDuplicatesAreCleaned) {
    const auto a = tree.file("x/a.mp3"), b = tree.file("x/b.wav"), c = tree.file("x/c.txt");
    intake.drop(std::vector<std::string>{c, a, b});
    EXPECT_EQ(candidates(), (std::vector<std::string>{a, b, c}));

    // A media file dropped together with its folder: twice, then once.
    intake.drop(std::vector<std::string>{a, tree.path("x")});
    EXPECT_EQ(candidates(), (std::vector<std::string>{a, b, c}));
}

TEST_F(IntakeFixture, PlainTextTakesNothingInButStillEndsTheIntake) {
    collection.List2.insert(tree.file("kept.mp3"));
    intake.drop(std::nullopt);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"timer off", "hide frame", "status ''", "kakunin",
                                                    "caption m3u 作るぞ"}));
    EXPECT_EQ(candidates().size(), 1u);
    EXPECT_TRUE(collection.List1.empty());
}

TEST_F(IntakeFixture, SkippingTheConfirmationWritesAtOnce) {
    state.no_add_chk_flg = 5;  // any non-zero value
    tree.file("a.mp3");
    std::vector<std::string> at_output;
    host.on_save_pass = [&] { at_output = candidates(); };
    intake.drop(std::vector<std::string>{tree.root()});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"caption 検索中", "timer on", "save_pass", "caption m3u 作るぞ"}));
    EXPECT_EQ(at_output, std::vector<std::string>{tree.path("a.mp3")});
}

TEST_F(IntakeFixture, ADropDuringASearchWaitsAndEndsWithItsOwnIntakeEnd) {
    for (int i = 0; i < 5; ++i) tree.file("first/" + std::to_string(i) + ".mp3");
    const auto second = tree.file("second/s.mp3");
    std::vector<std::string> at_first_end;
    host.on_yield = [&] { intake.drop(std::vector<std::string>{tree.path("second")}); };
    intake.drop(std::vector<std::string>{tree.path("first")});

    // Both batches fully taken in: five files, then the second's one.
    EXPECT_EQ(candidates().size(), 6u);
    EXPECT_NE(std::find(candidates().begin(), candidates().end(), second), candidates().end());
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "kakunin"), 2);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "caption 検索中"), 2);
    // The second batch starts only after the first one's intake end.
    const auto first_end = std::find(host.calls.begin(), host.calls.end(), "caption m3u 作るぞ");
    const auto second_start = std::find(first_end, host.calls.end(), "caption 検索中");
    EXPECT_NE(second_start, host.calls.end());
}

TEST_F(IntakeFixture, ADropDuringTheOutputStepWaitsUntilItEnds) {
    state.no_add_chk_flg = 1;
    tree.file("first/a.mp3");
    const auto late = tree.file("second/b.mp3");
    std::vector<std::vector<std::string>> written;
    host.on_save_pass = [&] {
        if (written.empty()) intake.drop(std::vector<std::string>{tree.path("second")});  // as if during its yield
        written.push_back(candidates());
        collection.List2.clear();
    };
    intake.drop(std::vector<std::string>{tree.path("first")});
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], std::vector<std::string>{tree.path("first/a.mp3")});
    EXPECT_EQ(written[1], std::vector<std::string>{late});
}

TEST_F(IntakeFixture, RunExclusiveHoldsBatchesUntilItEnds) {
    tree.file("a.mp3");
    intake.run_exclusive([&] {
        intake.drop(std::vector<std::string>{tree.root()});
        EXPECT_TRUE(candidates().empty());
        EXPECT_TRUE(intake.busy());
    });
    EXPECT_EQ(candidates(), std::vector<std::string>{tree.path("a.mp3")});
    EXPECT_FALSE(intake.busy());
}

TEST_F(IntakeFixture, AbortStopsTheSearchAndEverythingAfterIt) {
    for (int i = 0; i < 50; ++i) tree.file("f" + std::to_string(i) + ".mp3");
    host.on_yield = [&] {
        intake.drop(std::vector<std::string>{tree.root()});  // would wait...
        intake.abort();                                      // ...but the program ends
    };
    intake.drop(std::vector<std::string>{tree.root(), tree.root()});
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "kakunin"), 0);
    EXPECT_EQ(collection.List1.size(), 1u) << "the second path is not taken in";
    EXPECT_EQ(host.yields, 1);
}

TEST_F(IntakeFixture, OnlyTheFinderInFindFileDeliversReports) {
    // In a sub-folder, so that the first yield (after the root's first entry)
    // comes before any report.
    for (int i = 0; i < 5; ++i) tree.file("sub/" + std::to_string(i) + ".mp3");
    host.on_yield = [&] { collection.FindFile = std::make_shared<ClsFindFile>(); };  // replaced mid-search
    intake.take_in(tree.root());
    EXPECT_EQ(candidates(), std::vector<std::string>{tree.root()});
}

TEST_F(IntakeFixture, CommandLineLooksEachPieceUpAndSkipsMissingOnes) {
    const auto a = tree.file("Music/Album/Song.mp3");
    const auto v = tree.file("Video/Clip.AVI");
    const auto missing = intake.command_line(
        {tree.root() + "/music", tree.root() + "/nowhere", "", tree.root() + "/VIDEO/clip.avi"}, "/");
    EXPECT_EQ(missing, (std::vector<std::string>{tree.root() + "/nowhere", ""}));
    EXPECT_EQ(candidates(), (std::vector<std::string>{a, v}));
    // The pieces as the lookup gave them, in their on-disk case.
    EXPECT_EQ(collection.List1, (std::deque<std::string>{v, tree.path("Music")}));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "caption 検索中"), 4);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "kakunin"), 1);
}

TEST_F(IntakeFixture, CommandLineResolvesRelativePiecesAgainstTheWorkingFolder) {
    const auto a = tree.file("Lib/a.mp3");
    intake.command_line({"lib"}, tree.root());
    EXPECT_EQ(candidates(), std::vector<std::string>{a});
    EXPECT_EQ(collection.List1.front(), tree.path("Lib"));
}

TEST_F(IntakeFixture, ACommandLineOfMissingPathsStillEndsTheIntake) {
    collection.List2.insert(tree.file("kept.mp3"));
    const auto missing = intake.command_line({tree.root() + "/nowhere"}, "/");
    EXPECT_EQ(missing, std::vector<std::string>{tree.root() + "/nowhere"});
    EXPECT_TRUE(collection.List1.empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"caption 検索中", "timer on", "timer off", "hide frame",
                                                    "status ''", "kakunin", "caption m3u 作るぞ"}));
    EXPECT_EQ(candidates(), std::vector<std::string>{tree.path("kept.mp3")});
}

TEST_F(IntakeFixture, AnEmptyCommandLineDoesNothing) {
    EXPECT_TRUE(intake.command_line({}, "/").empty());
    EXPECT_TRUE(host.calls.empty());
}

TEST(GetLongName, FindsTheOnDiskFormIgnoringCase) {
    TempTree tree;
    tree.file("Mixed/Case/File.mp3");
    tree.folder("twins/Ab");
    tree.folder("twins/aB");
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {tree.root() + "/mixed/CASE/file.MP3", tree.path("Mixed/Case/File.mp3")},
        {tree.root() + "/Mixed/Case/", tree.path("Mixed/Case/")},
        {tree.root() + "/mixed//case", tree.root() + "/Mixed//Case"},
        {tree.root() + "/twins/ab", tree.path("twins/Ab")},  // several matches: the smallest by bytes
        {tree.root() + "/mixed/none", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(get_long_name(c.in), c.out) << c.in;
}

TEST(ThresholdText, IsThousandDaysBackAtTheSameTimeOfDay) {
    EXPECT_EQ(threshold_text(CivilTime{2026, 12, 20, 2, 58, 18}), "2024/03/25 02:58:18");
    EXPECT_EQ(threshold_text(CivilTime{2024, 3, 1, 23, 59, 59}, 1), "2024/02/29 23:59:59");
}

}  // namespace
}  // namespace korimba
