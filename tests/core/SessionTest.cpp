/*
 * Runs a real Session on temporary folders and checks what it leaves behind: the calls the
 * recording view received, the candidate and taken lists, and the bytes of the playlist and
 * settings files. Work is synchronous, so when take_drop, take_command_line or answer returns, the
 * batch has reached its question or finished its output. Events that arrive in the middle of that
 * work are callbacks registered with at_next_events before the call that triggers them; they run
 * nested inside it. Later tests leave the session aside and check path resolving and the message
 * texts directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <tuple>

#include "NativePaths.h"
#include "SessionFixture.h"
#ifndef _WIN32
#include "Unprivileged.h"
#include "tests/support/GivenPathCases.h"
#endif
#include "core/collection/DateTime.h"
#include "core/collection/GivenPath.h"
#include "core/session/UserTexts.h"
#include "core/text/Reasons.h"
#include "platform/ErrorText.h"

namespace korimba {
namespace {

using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;
using Steps = std::vector<std::string>;
using Paths = std::vector<std::string>;

// A working folder that the tests' absolute paths never depend on.
#ifdef _WIN32
const std::string kSystemRoot = "C:\\";
#else
// Passed as the working folder where the given pieces are absolute, so a result that wrongly
// depended on the working folder would point outside the temporary tree and show up.
const std::string kSystemRoot = "/";
#endif

// A batch that ends with the question.
const Steps kAskedSteps = {"caption 検索中", "status Searching", "status Resting", "ask", "caption m3u 作るぞ"};

// Starts the session in its constructor, after the base has built the folders, clock and view. The
// threshold and settings are therefore fixed before a test body runs: moving now has no effect on
// this session, while changes made through state() are seen by the next batch. Tests about the
// startup itself use a fixture that does not start.
struct BatchFixture : testing::SessionFixture {
    BatchFixture() { start(); }
    // Newest first: front() is the path taken in last. The list holds the paths as given to the
    // session, folders included, whereas candidates() holds what the search kept of them.
    std::deque<std::string> taken() const { return session.taken_paths(); }
    bool among_candidates(const std::string& path) const {
        const auto list = candidates();
        return std::find(list.begin(), list.end(), path) != list.end();
    }

    // Every file the session writes is still written, and what was written is kept here.
    std::vector<std::string> writes;
    // Keeps the bytes before passing them on, so the order of writes is the order of the session's
    // output steps even when they replace the same file. It sets the writer of the fixture's own
    // session; a test that builds another Session has to give that one a writer too.
    void record_writes() {
        session.set_file_writer(whole_file_writer([this](const std::string& path, std::string_view bytes) {
            writes.emplace_back(bytes);
            return platform::write_file_atomically(path, bytes);
        }));
    }
};

// The window programs' one startup: the settings, the command line, then the
// resting caption, unless the command line's output quit the program.
TEST(WindowStartup, SettingsThenTheCommandLineThenTheRestingCaption) {
    // The rows differ in two inputs, a stored settings file and a given path, and the expected end
    // follows: a question is open exactly when a path was given and the program did not quit.
    struct Case {
        const char* name;
        std::string settings;  // empty: no file yet
        bool with_path;
        bool quits;
    };
    // In the third row's settings the last three values are quit after writing, skip the question,
    // and the playlist format. The path is thus written without asking and the program quits, so
    // no resting caption may follow the quit.
    for (const Case& c : {Case{"first start, nothing given", "", false, false},
                          Case{"a path, then the question", "", true, false},
                          Case{"a path written at once, then the quit", "0,\"\",1,1,1\r\n", true, true}}) {
        SCOPED_TRACE(c.name);
        // Each row needs untouched folders and a session that has not started, which one shared
        // fixture cannot give. GoogleTest leaves TestBody pure virtual, so the empty override is
        // what lets the fixture be created as a plain local object.
        struct Machine : testing::SessionFixture {
            void TestBody() override {}
        } m;
        // Has to come before start_window, which reads the settings first. With no file written
        // here the startup creates one, which the size check below confirms.
        if (!c.settings.empty()) testing::write_bytes(m.settings_path(), c.settings);
        m.view.on_quit = [&m] { m.session.end(); };  // the window's exit sequence
        m.tree.file("music/a.mp3");
        m.session.start_window(c.with_path ? std::vector<std::string>{"music"} : std::vector<std::string>{},
                               m.tree.root());
        EXPECT_TRUE(testing::read_bytes(m.settings_path()).size() > 0) << "created when missing";
        EXPECT_EQ(m.view.quit_asked, c.quits);
        EXPECT_EQ(m.view.question_open, c.with_path && !c.quits);
        const auto steps = m.view.steps();
        ASSERT_FALSE(steps.empty());
        if (c.quits) {
            EXPECT_EQ(steps.back(), "quit");
        } else {
            EXPECT_EQ(steps.back(), "caption m3u 作るぞ");
        }
    }
}

// The constructor has already run the startup with no settings file present, so an empty call list
// also shows that creating the file is silent.
TEST_F(BatchFixture, AStartWithGoodSettingsShowsAndTellsNothing) {
    EXPECT_TRUE(view.calls.empty());
    EXPECT_FALSE(session.busy());
    EXPECT_FALSE(session.ended());
}

TEST_F(BatchFixture, DroppingAFolderGathersItsMediaAndAsksToAddMore) {
    const auto a = tree.file("Album/01 intro.mp3");
    const auto b = tree.file("Album/CD2/10 end.OGG");
    tree.file("Album/cover.jpg");
    session.take_drop(Paths{tree.path("Album")});

    // cover.jpg is absent because the contents of a folder are filtered by media type; OGG in
    // capitals still counts as media.
    EXPECT_EQ(candidates(), (Paths{a, b}));  // the folder itself was cleaned away
    EXPECT_EQ(view.steps(), kAskedSteps);
    EXPECT_TRUE(view.question_open);
    EXPECT_EQ(taken(), std::deque<std::string>{tree.path("Album")});
    EXPECT_EQ(session.current_folder(), tree.path("Album"));
    EXPECT_FALSE(session.busy());
}

TEST_F(BatchFixture, TheSearchLetsEventsRunAndCountsTheFoldersOfTheWholeBatch) {
    tree.file("one/a/1.mp3");
    tree.file("two/b/c/2.mp3");
    tree.file("two/b/c/3.mp3");
    session.take_drop(Paths{tree.path("one"), tree.path("two")});

    // Every let_events_run of the search comes between its status and the question.
    const auto first = std::find(view.calls.begin(), view.calls.end(), "events");
    const auto searching = std::find(view.calls.begin(), view.calls.end(), "status Searching");
    const auto resting = std::find(view.calls.begin(), view.calls.end(), "status Resting");
    // Has to hold before the order is compared: without an events entry, first would be end(),
    // which lies after searching, and the next check would pass for nothing.
    ASSERT_NE(first, view.calls.end());
    EXPECT_LT(searching, first);
    EXPECT_EQ(std::find(resting, view.calls.end(), "events"), view.calls.end());

    // The folders of both paths add up; found follows the candidate list.
    const auto most = [&](auto field) {
        // Takes the peak over the reports, not the last value, because found includes the first
        // path's own entry, which the clean-up takes out of the list again. The field arrives as a
        // pointer to member, so one loop serves both counts.
        std::size_t m = 0;
        for (const auto& p : view.progress) m = std::max(m, p.*field);
        return m;
    };
    EXPECT_EQ(most(&SearchProgress::folders), 5u);  // one and a; two, b and c
    EXPECT_EQ(most(&SearchProgress::found), 4u);    // three files and the first path
    // The folder count runs on from the first path to the second instead of starting again at
    // zero, so no report may be lower than the one before it.
    for (std::size_t i = 1; i < view.progress.size(); ++i)
        EXPECT_GE(view.progress[i].folders, view.progress[i - 1].folders);
}

TEST_F(BatchFixture, TheThresholdIsTakenOnceAtTheStart) {
    EXPECT_EQ(session.threshold(), threshold_before(now, 1000));
    EXPECT_EQ(clock_reads, 1);
    // Moves the clock far ahead between the startup and the batch. A session that read the clock
    // per batch would get a threshold some 37 years later and a second clock read. The expected
    // threshold below is spelled out as a literal date because now no longer holds the starting
    // day.
    now = platform::CivilTime{2030, 1, 1, 0, 0, 0};
    tree.file("a.mp3");
    session.take_drop(Paths{tree.root()});
    EXPECT_EQ(session.threshold(), threshold_before(platform::CivilTime{1992, 9, 27, 0, 0, 0}, 1000));
    EXPECT_EQ(clock_reads, 1);
}

TEST_F(BatchFixture, TheThresholdKeepsOldFilesOut) {
    const auto recent = tree.file("recent.mp3");
    TempTree::set_write_time(tree.file("old.mp3"), 946684800);  // 2000-01-01
    // A run that started on 2005-06-01 12:00 and takes no day back.
    now = platform::CivilTime{2005, 6, 1, 12, 0, 0};
    testing::RecordingView other_view;
    // environment() captures the fixture, so this session reads the changed now, while the
    // fixture's session keeps the threshold it took in the constructor. With zero days back the
    // limit is 2005-06-01 12:00: the file dated 2000 falls before it and the one just created
    // falls after it.
    Session later(other_view, environment());
    later.start(SettingsUse::CreateIfMissing, 0);
    later.take_drop(Paths{tree.root()});
    EXPECT_EQ(later.candidates().entries(), Paths{recent});

    // This fixture's session reaches back to 1990-01-01 00:00 local time.
    session.take_drop(Paths{tree.root()});
    EXPECT_TRUE(among_candidates(tree.path("old.mp3")));
}

TEST_F(BatchFixture, EachPathGetsItsOwnSearchInDropOrder) {
    tree.file("one/a.mp3");
    tree.file("two/b.mp3");
    session.take_drop(Paths{tree.path("two"), tree.path("one")});
    EXPECT_EQ(taken(), (std::deque<std::string>{tree.path("one"), tree.path("two")}));  // newest first
    EXPECT_EQ(session.current_folder(), tree.path("one"));
    // The list comes out in path order, not in search order: one/a.mp3 is first although the
    // folder two was searched first.
    EXPECT_EQ(candidates(), (Paths{tree.path("one/a.mp3"), tree.path("two/b.mp3")}));
    EXPECT_EQ(view.count("ask"), 1);
}

TEST_F(BatchFixture, DroppedFilesAddThemselvesAndDuplicatesAreCleaned) {
    const auto a = tree.file("x/a.mp3"), b = tree.file("x/b.wav"), c = tree.file("x/c.txt");
    session.take_drop(Paths{c, a, b});
    // c.txt stays although it is no media file, since a file dropped by itself is taken as it is
    // and the media filter applies to what a folder holds. The three come out sorted, not in the
    // order c, a, b of the drop.
    EXPECT_EQ(candidates(), (Paths{a, b, c}));

    // A media file dropped together with its folder: twice, then once.
    session.answer(AddFilesAnswer::Yes);
    session.take_drop(Paths{a, tree.path("x")});
    // c.txt is here because the answer はい kept it from the batch before, not because folder x
    // holds it. By now a.mp3 has come in three ways, kept, dropped and found in x, and still
    // stands once.
    EXPECT_EQ(candidates(), (Paths{a, b, c}));
}

TEST_F(BatchFixture, APathNamedTwiceInOneBatchIsSearchedOnce) {
    const auto a = tree.file("x/a.mp3"), b = tree.file("x/sub/b.mp3");
    // Nine copies, more than the clean-up's three passes can fold into one.
    const Paths copies = {"x", "x/", "./x", "x//", "sub/../x", tree.path("x"), "x/.", "x", "x"};
    // The nine spellings become one path before the search starts. The piece sub/../x shows that
    // this is done on the text: the root has no folder named sub, yet nothing is reported as
    // missing.
    session.take_command_line(copies, tree.root());
    EXPECT_EQ(candidates(), (Paths{a, b}));
    EXPECT_TRUE(view.notices.empty());
    // Each folder entered once: x and sub.
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back().folders, 2u);
    EXPECT_EQ(taken(), std::deque<std::string>{tree.path("x")});
}

TEST_F(BatchFixture, APathHoldingANulIsSkippedWithAWarningFromEverySource) {
    const auto a = tree.file("a/x.mp3");
    // Adding a char keeps the NUL and the bytes behind it inside the string. Code that treated it
    // as a C string would see just t1, and the warning would then lack the rest of the path, which
    // the expected text shows after a question mark.
    const std::string with_nul = std::string("t1") + '\0' + tree.path("a");
    for (int source = 0; source < 2; ++source) {
        view.clear();
        if (source == 0)
            session.take_command_line({with_nul, tree.path("a")}, tree.root());
        else
            session.take_drop(Paths{with_nul, tree.path("a")});
        EXPECT_EQ(candidates(), Paths{a});
        const auto some = view.told(Notice::Kind::SomeUnsearched);
        ASSERT_EQ(some.size(), 1u);
        ASSERT_EQ(some[0].unsearched.size(), 1u);
        EXPECT_EQ(some[0].unsearched[0].why, Unsearched::Why::HoldsNul);
        EXPECT_EQ(some[0].text(), "検索できないパスを飛ばしました。\nt1?" + tree.path("a") + "（NUL 文字を含むため使えません）");
        // Empties the collection so that the drop in the second round is judged from the same
        // state as the command line in the first. Without it the candidates of round one would
        // hide a drop that found nothing.
        session.answer(AddFilesAnswer::Cancel);
    }
    // Alone, it leaves nothing to search.
    view.clear();
    session.take_drop(Paths{with_nul});
    EXPECT_EQ(view.steps(), Steps{"tell NothingToSearch"});
}

TEST_F(BatchFixture, TheAnswersActOnTheLists) {
    const auto a = tree.file("a.mp3");
    session.take_drop(Paths{a});
    session.answer(AddFilesAnswer::Yes);  // keep the candidates, forget the paths
    EXPECT_EQ(candidates(), Paths{a});
    EXPECT_TRUE(taken().empty());
    EXPECT_FALSE(view.question_open);
    EXPECT_FALSE(file_exists(favorites()));

    session.take_drop(Paths{a});
    session.answer(AddFilesAnswer::Cancel);  // throw the collection away
    EXPECT_TRUE(candidates().empty());
    EXPECT_TRUE(taken().empty());
    EXPECT_FALSE(view.question_open);
    EXPECT_FALSE(file_exists(favorites()));

    session.take_drop(Paths{a});
    // Forgets the calls of the two earlier collections, so the count of completion messages and
    // the last call belong to this answer alone.
    view.clear();
    session.answer(AddFilesAnswer::No);  // write now
    // A playlist is one path per line ending in CR LF, then one empty line. A single entry
    // therefore ends in two line breaks; three entries would have one break between them and two
    // at the end.
    EXPECT_EQ(read_bytes(favorites()), a + "\r\n\r\n");
    EXPECT_TRUE(candidates().empty());
    EXPECT_TRUE(taken().empty());
    // The question closes after the completion message has been shown, so it is still open while
    // that message box runs the window's events.
    EXPECT_EQ(view.calls.back(), "close ask");
    EXPECT_EQ(view.count("tell Written"), 1);
}

// A collection that has ended is handed on whole where the program asks for
// it, and the next one starts empty all the same.
TEST_F(BatchFixture, AnEndedCollectionIsHandedOnAndTheNextStartsEmpty) {
    std::vector<Paths> spent;
    SessionEnvironment keeping = environment();
    // Called for a written collection and for a cancelled one alike, with the candidates still in
    // it. The three answers below give three entries, {a}, {b} and {b}; the second b shows that
    // the cancelled collection did not leak into the last one.
    keeping.let_go = [&](SpentCollection&& collection) { spent.push_back(collection.candidates.entries()); };
    Session own(view, std::move(keeping));
    own.start(SettingsUse::CreateIfMissing, 1000);
    const auto a = tree.file("a.mp3");
    const auto b = tree.file("b.mp3");
    own.take_drop(Paths{a});
    own.answer(AddFilesAnswer::No);
    own.take_drop(Paths{b});
    own.answer(AddFilesAnswer::Cancel);
    own.take_drop(Paths{b});
    own.answer(AddFilesAnswer::No);
    EXPECT_EQ(spent, (std::vector<Paths>{{a}, {b}, {b}}));
    EXPECT_EQ(read_bytes(favorites()), b + "\r\n\r\n");
    EXPECT_TRUE(own.candidates().empty());
}

// A drop of text or remote addresses carries no path; with the question
// skipped, ending a batch for it would write an empty list over the old one.
TEST_F(BatchFixture, ADropWithoutPathsTakesNothingInAndWritesNothing) {
    session.take_drop(Paths{tree.file("kept.mp3")});
    session.answer(AddFilesAnswer::Yes);
    // Set after the first drop, which needed its question to be answered with はい. From here on a
    // batch that ended would write at once, so the kept candidate and the old playlist would both
    // change if the empty drop started one.
    state().skip_add_question = true;
    write_bytes(favorites(), "the user's list\r\n");
    view.clear();
    session.take_drop(Paths{});
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(read_bytes(favorites()), "the user's list\r\n");
    EXPECT_EQ(candidates(), Paths{tree.path("kept.mp3")});
}

TEST_F(BatchFixture, SkippingTheQuestionWritesAtOnce) {
    state().skip_add_question = true;
    tree.file("a.mp3");
    session.take_drop(Paths{tree.root()});
    // With the question skipped the status goes straight from Searching to Writing; neither a
    // resting status nor an ask comes between. The resting caption appears twice, once as the
    // output step begins and once when the whole batch is over.
    EXPECT_EQ(view.steps(), (Steps{"caption 検索中", "status Searching", "status Writing", "caption m3u 作るぞ",
                                   "status Written", "tell Written", "status Resting", "caption m3u 作るぞ"}));
    EXPECT_EQ(read_bytes(favorites()), tree.path("a.mp3") + "\r\n\r\n");
    EXPECT_TRUE(candidates().empty());
}

TEST_F(BatchFixture, ADropDuringASearchWaitsAndEndsWithItsOwnQuestion) {
    for (int i = 0; i < 5; ++i) tree.file("first/" + std::to_string(i) + ".mp3");
    const auto second = tree.file("second/s.mp3");
    // Has to be registered before the drop below, because that call does not return until both
    // batches are done. The callback runs inside the first search, and its own take_drop returns
    // at once with the paths left waiting.
    view.at_next_events([&] {
        session.take_drop(Paths{tree.path("second")});
        EXPECT_TRUE(session.busy());
    });
    session.take_drop(Paths{tree.path("first")});

    // Both batches fully taken in: five files, then the second's one.
    EXPECT_EQ(candidates().size(), 6u);
    EXPECT_TRUE(among_candidates(second));
    EXPECT_EQ(view.count("ask"), 2);
    EXPECT_EQ(view.count("caption 検索中"), 2);
    // The second batch starts only after the first one has ended.
    const auto first_end = std::find(view.calls.begin(), view.calls.end(), "caption m3u 作るぞ");
    // Searches from the end of the first batch onwards. A second searching caption found there
    // proves that the waiting drop got a batch of its own instead of being mixed into the running
    // search.
    EXPECT_NE(std::find(first_end, view.calls.end(), "caption 検索中"), view.calls.end());
    EXPECT_FALSE(session.busy());
}

TEST_F(BatchFixture, ACommandLineDuringASearchWaitsToo) {
    tree.file("first/a.mp3");
    const auto given = tree.file("Given/b.mp3");
    // Starts as true so that the test fails if the callback does not run at all; the callback sets
    // it to whether the file was already a candidate when the hand-over returned.
    bool given_during = true;
    view.at_next_events([&] {
        session.take_command_line({"given"}, tree.root());
        given_during = among_candidates(given);
    });
    session.take_drop(Paths{tree.path("first")});
    EXPECT_FALSE(given_during);
    EXPECT_TRUE(among_candidates(given));
    EXPECT_EQ(view.count("ask"), 2);
}

TEST_F(BatchFixture, ADropDuringTheOutputStepWaitsUntilItEnds) {
    state().skip_add_question = true;
    const auto first = tree.file("first/a.mp3");
    const auto late = tree.file("second/b.mp3");
    record_writes();
    // The second argument holds the callback back until events run while the status is Writing, so
    // the drop meets the output step and not the search before it. What is being written stays as
    // it was, and the late folder gets a second list.
    view.at_next_events([&] { session.take_drop(Paths{tree.path("second")}); }, StatusDisplay::Writing);
    session.take_drop(Paths{tree.path("first")});
    EXPECT_EQ(writes, (Paths{first + "\r\n\r\n", late + "\r\n\r\n"}));
    EXPECT_EQ(view.count("tell Written"), 2);
    EXPECT_TRUE(candidates().empty());
}

TEST_F(BatchFixture, ADropWhileTheAnswerIsActedOnWaitsForANewQuestion) {
    const auto first = tree.file("First/a.mp3");
    const auto second = tree.file("Second/b.mp3");
    record_writes();
    session.take_drop(Paths{tree.path("Second")});
    view.clear();
    bool busy_during = false;
    std::size_t during = 0;
    view.at_next_events(
        [&] {
            session.take_drop(Paths{tree.path("First")});
            busy_during = session.busy();
            during = candidates().size();
        },
        StatusDisplay::Writing);
    // The answer starts the output step, which lets events run before the write; the drop arrives
    // there and waits. The step then writes Second alone and closes the question, and before this
    // call returns the waiting drop is searched and asks its own question.
    session.answer(AddFilesAnswer::No);

    EXPECT_TRUE(busy_during);
    EXPECT_EQ(during, 1u);  // only what was there before the events ran
    EXPECT_EQ(writes, Paths{second + "\r\n\r\n"});
    // The question closes first; the waiting drop then asks a new one.
    const auto closed = std::find(view.calls.begin(), view.calls.end(), "close ask");
    ASSERT_NE(closed, view.calls.end());
    EXPECT_NE(std::find(closed, view.calls.end(), "caption 検索中"), view.calls.end());
    // One, not two, because view.clear() removed the question of the first batch from the record.
    // The one counted belongs to the drop that waited.
    EXPECT_EQ(view.count("ask"), 1);
    EXPECT_TRUE(view.question_open);
    EXPECT_EQ(candidates(), Paths{first});
    EXPECT_FALSE(session.busy());
}

// Every pair of events that can meet an output step: the step starts (from
// "いいえ", or at a batch's end with the question skipped), and the events
// listed arrive while it lets the events run. Nothing that arrives then
// changes what the step writes, and nothing the user gave is lost.
TEST_F(BatchFixture, WhatArrivesDuringTheOutputStepActsAfterItInTheOrderItCame) {
    // Each row names batches by the letters A and B. A is the batch being written; B is what a
    // drop or a hand-over brings in while events run.
    enum class Event { Yes, No, Cancel, Drop, HandOver, End };
    struct Case {
        const char* name;
        bool skip_question;
        bool quit_after_output;
        std::vector<Event> during;
        std::vector<const char*> writes;  // which batches' files, file by file
        bool question_open;
        std::vector<const char*> left;    // whose files wait in the candidate list
        int quits;
        std::optional<bool> handed_over;  // what the later start hears
    };
    using E = Event;
    // Answers given during the step go to the question already being acted on. In the row drop,
    // キャンセル the cancel leaves B alone, and B is searched and asked about afterwards. A pending
    // quit waits for B: with the question skipped both lists are written and the program quits
    // once, but after いいえ B opens a new question and there is no quit. If the program ends during
    // the step, nothing is written, A stays and the later start hears false.
    const Case cases[] = {
        {"いいえ, キャンセル", false, false, {E::Cancel}, {"A"}, false, {}, 0, {}},
        {"いいえ, はい", false, false, {E::Yes}, {"A"}, false, {}, 0, {}},
        {"いいえ, いいえ", false, false, {E::No}, {"A"}, false, {}, 0, {}},
        {"いいえ, drop", false, false, {E::Drop}, {"A"}, true, {"B"}, 0, {}},
        {"いいえ, drop, キャンセル", false, false, {E::Drop, E::Cancel}, {"A"}, true, {"B"}, 0, {}},
        {"いいえ, キャンセル, drop", false, false, {E::Cancel, E::Drop}, {"A"}, true, {"B"}, 0, {}},
        {"いいえ, hand-over", false, false, {E::HandOver}, {"A"}, true, {"B"}, 0, true},
        {"skipped question, drop", true, false, {E::Drop}, {"A", "B"}, false, {}, 0, {}},
        {"skipped question, キャンセル", true, false, {E::Cancel}, {"A"}, false, {}, 0, {}},
        {"quit after writing, drop", true, true, {E::Drop}, {"A", "B"}, false, {}, 1, {}},
        {"quit after writing, hand-over", true, true, {E::HandOver}, {"A", "B"}, false, {}, 1, true},
        {"quit after いいえ, drop", false, true, {E::Drop}, {"A"}, true, {"B"}, 0, {}},
        {"hand-over, then the program ends", false, false, {E::HandOver, E::End}, {}, false, {"A"}, 0, false},
    };
    const auto a = tree.file("A/a.mp3");
    const auto b = tree.file("B/b.mp3");
    record_writes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The local view and session hide the fixture's members of the same names, so each row
        // starts without open questions or waiting batches from the row before.
        testing::RecordingView view;
        Session session(view, environment());
        session.start(SettingsUse::CreateIfMissing);
        // record_writes() set the writer of the fixture's session, not of this local one. Both
        // append to the same member, which is why it is cleared for each row.
        session.set_file_writer(whole_file_writer([this](const std::string& path, std::string_view bytes) {
            writes.emplace_back(bytes);
            return platform::write_file_atomically(path, bytes);
        }));
        writes.clear();
        session.state().skip_add_question = c.skip_question;
        session.state().quit_after_output = c.quit_after_output;
        // Stays empty when no hand-over was made or no reply came, so the comparison below tells
        // no reply apart from a reply of false.
        std::optional<bool> handed_over;
        view.at_next_events(
            [&] {
                for (Event e : c.during) {
                    switch (e) {
                        case E::Yes: session.answer(AddFilesAnswer::Yes); break;
                        case E::No: session.answer(AddFilesAnswer::No); break;
                        case E::Cancel: session.answer(AddFilesAnswer::Cancel); break;
                        case E::Drop: session.take_drop(Paths{tree.path("B")}); break;
                        case E::HandOver:
                            session.take_command_line({"B"}, tree.root(), [&](bool taken) { handed_over = taken; });
                            break;
                        case E::End: session.end(); break;
                    }
                }
            },
            StatusDisplay::Writing);
        session.take_drop(Paths{tree.path("A")});
        // With the question skipped the output step has already run inside take_drop, and the
        // callback with it. Otherwise the step, and so the callback, starts here.
        if (!c.skip_question) session.answer(AddFilesAnswer::No);

        // Turns the letters of a row into what is compared: with two line breaks as the end, A
        // becomes the bytes of a one-entry playlist; with an empty end it becomes the bare path of
        // a candidate.
        const auto files = [&](const std::vector<const char*>& batches, const char* end) {
            Paths out;
            for (const char* batch : batches) out.push_back((std::string(batch) == "A" ? a : b) + end);
            return out;
        };
        EXPECT_EQ(writes, files(c.writes, "\r\n\r\n"));
        EXPECT_EQ(view.question_open, c.question_open);
        EXPECT_EQ(session.candidates().entries(), files(c.left, ""));
        EXPECT_EQ(view.count("quit"), c.quits);
        EXPECT_EQ(handed_over, c.handed_over);
        EXPECT_FALSE(session.busy());
        if (!c.writes.empty() && !c.quit_after_output) {
            EXPECT_GE(view.count("tell Written"), 1) << "the user sees what was written";
        }
    }
}

// The automatic quit waits for a batch taken meanwhile, but a batch that
// could not be written keeps the program open with the collection.
// A drop or a hand-over during the search of a batch whose output quits.
TEST_F(BatchFixture, WithTheQuestionSkippedWhatArrivesDuringTheSearchJoinsItsOneOutput) {
    state().skip_add_question = true;
    state().quit_after_output = true;
    const auto a = tree.file("A/a.mp3");
    const auto b = tree.file("B/b.mp3");
    const auto c = tree.file("C/c.mp3");
    record_writes();
    std::optional<bool> handed_over;
    view.at_next_events(
        [&] {
            session.take_drop(Paths{tree.path("B")});
            session.take_command_line({"C"}, tree.root(), [&](bool taken) { handed_over = taken; });
        },
        StatusDisplay::Searching);
    session.take_drop(Paths{tree.path("A")});
    // Paths that arrive while the search runs join the batch, because its output has not begun;
    // they are written together in path order. A drop that arrives during Writing gets a list of
    // its own instead.
    EXPECT_EQ(writes, (Paths{a + "\r\n" + b + "\r\n" + c + "\r\n\r\n"})) << "one output for the three";
    EXPECT_EQ(view.count("quit"), 1) << "once, after the write";
    EXPECT_EQ(handed_over, true);
}

TEST_F(BatchFixture, TheWaitingQuitStaysWhenTheLaterBatchCannotBeWritten) {
    state().skip_add_question = true;
    state().quit_after_output = true;
    tree.file("A/a.mp3");
    tree.file("B/b.mp3");
    int writes_made = 0;
    session.set_file_writer(whole_file_writer([&](const std::string& path, std::string_view bytes) {
        // The first write, of A, goes through and leaves a quit pending. The second, of B, reports
        // a full disk without touching the file, and that failure has to withdraw the quit: B's
        // entry is on no list yet and would be lost with the program.
        if (++writes_made == 2) return platform::WriteResult::failure(ENOSPC);
        return platform::write_file_atomically(path, bytes);
    }));
    view.at_next_events([&] { session.take_drop(Paths{tree.path("B")}); }, StatusDisplay::Writing);
    session.take_drop(Paths{tree.path("A")});
    EXPECT_EQ(writes_made, 2);
    EXPECT_EQ(view.count("quit"), 0);
    EXPECT_EQ(view.count("tell WriteFailed"), 1);
    EXPECT_EQ(candidates(), Paths{tree.path("B/b.mp3")});
}

TEST_F(BatchFixture, EndStopsTheSearchAndEverythingAfterIt) {
    for (int i = 0; i < 50; ++i) tree.file("f" + std::to_string(i) + ".mp3");
    write_bytes(favorites(), "old\r\n");
    // With the question skipped, a batch that reached its end would replace the old playlist. The
    // unchanged file below therefore shows that neither the running batch nor the waiting one got
    // that far.
    state().skip_add_question = true;
    view.at_next_events([&] {
        session.take_drop(Paths{tree.root()});  // would wait...
        session.end();                          // ...but the program ends
    });
    session.take_drop(Paths{tree.root(), tree.root()});
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(view.count("ask"), 0);
    EXPECT_EQ(taken().size(), 1u) << "the second path is not taken in";
    // The pass in which the program ended is the last one; the search stops without letting events
    // run again.
    EXPECT_EQ(view.count("events"), 1);
    EXPECT_EQ(read_bytes(favorites()), "old\r\n");

    // Nothing runs any more.
    view.clear();
    session.take_drop(Paths{tree.root()});
    session.take_command_line({tree.root()}, kSystemRoot);
    session.answer(AddFilesAnswer::No);
    session.write_output();
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(read_bytes(favorites()), "old\r\n");
}

TEST_F(BatchFixture, CommandLineLooksEachPieceUpAndSkipsMissingOnes) {
    const auto a = tree.file("Music/Album/Song.mp3");
    const auto v = tree.file("Video/Clip.AVI");
    const std::string nowhere = tree.path("nowhere");
    session.take_command_line({tree.path("music"), nowhere, "", tree.path("VIDEO/clip.avi")}, kSystemRoot);

    EXPECT_EQ(candidates(), (Paths{a, v}));
    // The pieces as the lookup gave them, in their on-disk case.
    EXPECT_EQ(taken(), (std::deque<std::string>{v, tree.path("Music")}));
    // The command line is one batch however many pieces it has, so the caption changes once.
    EXPECT_EQ(view.count("caption 検索中"), 1);
    // The skipped ones are told, as given, before the question.
    ASSERT_EQ(view.notices.size(), 1u);
    const Notice& missing = view.notices[0];
    EXPECT_EQ(missing.kind, Notice::Kind::SomeUnsearched);
    ASSERT_EQ(missing.unsearched.size(), 2u);
    EXPECT_EQ(missing.unsearched[0].path, nowhere);
    EXPECT_EQ(missing.unsearched[1].path, "");
    EXPECT_EQ(missing.unsearched[0].why, Unsearched::Why::Missing);
    // An empty piece is reported like the others, as an empty line. That is why the text ends in a
    // line break right after the first path.
    EXPECT_EQ(missing.text(), "検索できないパスを飛ばしました。\n" + nowhere + "\n");
    EXPECT_EQ(missing.title(), "Korimba");
    EXPECT_EQ(view.steps(), (Steps{"caption 検索中", "status Searching", "tell SomeUnsearched", "status Resting", "ask",
                                 "caption m3u 作るぞ"}));

    // Written: the completion message counts what was skipped.
    session.answer(AddFilesAnswer::No);
    const auto written = view.told(Notice::Kind::Written);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].skipped_paths, 2u);
    EXPECT_EQ(written[0].text(), "作ってやったぞ\n" + favorites() + "\n" + std::to_string(written[0].written) +
                                     " 件の項目を書き出しました。\n検索できなかった 2 件のパスは飛ばしました。");
}

#ifndef _WIN32
// Permission bits and a user without root's powers are POSIX's.
// Folders the user may not read: the walk goes on, each is told, the completion
// message counts them, and a batch of which nothing could be searched writes nothing.
TEST_F(BatchFixture, FoldersThatCannotBeReadAreToldAndCounted) {
    const auto open_song = tree.file("Music/open/song.mp3");
    tree.file("Music/locked/secret.mp3");
    tree.file("Closed/hidden.mp3");
    // The child runs as another user, so it needs search permission on each folder that leads to
    // the readable song, and write permission on the desktop, where the list is replaced. The two
    // locked folders lose their bits last.
    for (const std::string& f : {tree.root(), tree.path("Music"), tree.path("Music/open"), home.root()})
        ::chmod(f.c_str(), 0755);
    ::chmod(desktop.c_str(), 0777);
    ::chmod(settings_path().c_str(), 0666);
    ::chmod(tree.path("Music/locked").c_str(), 0);
    ::chmod(tree.path("Closed").c_str(), 0);
    state().skip_add_question = true;
    write_bytes(favorites(), "the user's list\r\n");
    ::chmod(favorites().c_str(), 0666);

    // Root reads every folder: the session runs in a child without that power.
    const int code = testing::run_unprivileged([&] {
        // An expectation that failed inside the child would not reach the parent's test result.
        // Failures are counted instead and returned as the exit code, which the parent compares
        // with zero.
        int failures = 0;
        const auto check = [&](bool ok, const char* what) {
            // The comma joins the message and the count into one statement, so both depend on the
            // condition.
            if (!ok) std::fprintf(stderr, "failed: %s\n", what), ++failures;
        };
        session.take_command_line({"Closed"}, tree.root());
        check(view.told(Notice::Kind::NothingToSearch).size() == 1, "NothingToSearch told");
        check(read_bytes(favorites()) == "the user's list\r\n", "the old list kept");
        const auto nothing = view.told(Notice::Kind::NothingToSearch);
        check(!nothing.empty() && nothing[0].text() ==
                  "指定されたパスを検索できません。\nClosed（読めません: アクセスが拒否されました）\n何も書き出していません。",
              "NothingToSearch text");

        // Drops the notices of the first command line, so the size checks below count what the
        // second one told.
        view.clear();
        session.take_command_line({"Music"}, tree.root());
        const auto some = view.told(Notice::Kind::SomeUnsearched);
        // given is false because the user named Music and the walk came upon the locked folder by
        // itself. The message reports its full path, whereas Closed above was shown as it was
        // typed.
        check(some.size() == 1 && some[0].unsearched.size() == 1 &&
                  some[0].unsearched[0].path == tree.path("Music/locked") && !some[0].unsearched[0].given &&
                  some[0].unsearched[0].error == EACCES,
              "the locked sub-folder told");
        const auto written = view.told(Notice::Kind::Written);
        check(written.size() == 1 && written[0].unreadable_folders == 1 &&
                  written[0].text() == "作ってやったぞ\n" + favorites() + "\n1 件の項目を書き出しました。\n読めなかった 1 件のフォルダは飛ばしました。",
              "the completion message counts it");
        check(read_bytes(favorites()) == open_song + "\r\n\r\n", "the rest written");
        return failures;
    });
    EXPECT_EQ(code, 0);
}

// What a collection counted ends with it: a collection thrown away with
// キャンセル, or written, leaves nothing for the next completion message.
TEST_F(BatchFixture, TheCountsOfSkippedPathsAndFoldersEndWithTheirCollection) {
    tree.file("Music/open/song.mp3");
    tree.file("Music/locked/secret.mp3");
    const auto later = tree.file("Later/later.mp3");
    for (const std::string& f : {tree.root(), tree.path("Music"), tree.path("Music/open"), tree.path("Later"), home.root()})
        ::chmod(f.c_str(), 0755);
    ::chmod(desktop.c_str(), 0777);
    ::chmod(settings_path().c_str(), 0666);
    ::chmod(tree.path("Music/locked").c_str(), 0);
    enum class End { Cancel, Written };
    for (const End end : {End::Cancel, End::Written}) {
        // The return value tells which check failed: 1 no question was open, 2 not exactly one
        // completion message, 3 a count carried over, 4 the message text, 5 the bytes of the list.
        const int code = testing::run_unprivileged([&] {
            // Raises both counts at once: the locked sub-folder makes one unreadable folder and
            // the missing piece one skipped path. Later has neither, so a count above zero in its
            // message can come only from this collection.
            session.take_command_line({"Music", "missing"}, tree.root());
            if (!view.question_open) return 1;
            session.answer(end == End::Cancel ? AddFilesAnswer::Cancel : AddFilesAnswer::No);
            view.clear();
            session.take_command_line({"Later"}, tree.root());
            session.answer(AddFilesAnswer::No);
            const auto written = view.told(Notice::Kind::Written);
            if (written.size() != 1) return 2;
            if (written[0].unreadable_folders != 0 || written[0].skipped_paths != 0) return 3;
            if (written[0].text() != "作ってやったぞ\n" + favorites() + "\n1 件の項目を書き出しました。") return 4;
            return read_bytes(favorites()) == later + "\r\n\r\n" ? 0 : 5;
        });
        EXPECT_EQ(code, 0) << (end == End::Cancel ? "after キャンセル" : "after いいえ");
    }
}
#endif

// A path too long to open is no empty folder either: told with the system's reason.
TEST_F(BatchFixture, APathTooLongToOpenIsToldAndNothingWritten) {
    state().skip_add_question = true;
    write_bytes(favorites(), "the user's list\r\n");
    // Past PATH_MAX on POSIX; past the 32767 characters of a Windows path.
    const int levels = platform::kWindowsPaths ? 16400 : 2100;
    std::string deep;
    // Each level adds two characters, so 2100 levels give 4200, past the 4096 of Linux, and 16400
    // give 32800, past 32767. The working folder in front makes the path longer still.
    for (int i = 0; i < levels; ++i) deep += "x/";
    session.take_command_line({deep}, tree.root());
    const auto nothing = view.told(Notice::Kind::NothingToSearch);
    ASSERT_EQ(nothing.size(), 1u);
    ASSERT_EQ(nothing[0].unsearched.size(), 1u);
    EXPECT_EQ(nothing[0].unsearched[0].why, Unsearched::Why::Unreadable);
    EXPECT_EQ(nothing[0].unsearched[0].error, ENAMETOOLONG);
    EXPECT_EQ(read_bytes(favorites()), "the user's list\r\n");
}

#ifndef _WIN32
// A FIFO stands for what is neither a file nor a folder.
TEST_F(BatchFixture, GivenPathsThatAreNoFileOrFolderAreSkipped) {
    // The media ending is deliberate to the check: the name alone would pass the media filter, so
    // the path is refused for what it is and not for how it is called.
    const std::string fifo = tree.path("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto a = tree.file("a.mp3");
    session.take_drop(Paths{fifo, a});
    EXPECT_EQ(candidates(), Paths{a});
    const auto some = view.told(Notice::Kind::SomeUnsearched);
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].unsearched[0].why, Unsearched::Why::NoFolder);
    EXPECT_EQ(some[0].text(), "検索できないパスを飛ばしました。\n" + fifo + "（ファイルでもフォルダでもありません）");
}
#endif

TEST_F(BatchFixture, CommandLineResolvesRelativePiecesAgainstTheWorkingFolder) {
    const auto a = tree.file("Lib/a.mp3");
    session.take_command_line({"lib"}, tree.root());
    EXPECT_EQ(candidates(), Paths{a});
    EXPECT_EQ(taken().front(), tree.path("Lib"));
    EXPECT_TRUE(view.notices.empty());
}

TEST_F(BatchFixture, ACommandLineOfMissingPathsSearchesAndWritesNothing) {
    session.take_drop(Paths{tree.file("kept.mp3")});
    session.answer(AddFilesAnswer::Yes);
    state().skip_add_question = true;
    write_bytes(favorites(), "the user's list\r\n");
    view.clear();
    const std::string nowhere = tree.path("nowhere");
    session.take_command_line({nowhere, ""}, kSystemRoot);

    // Compares calls and not steps, so even a pass of events would show. When no piece can be
    // searched, no batch starts: the caption and status stay, and the kept candidates are not
    // written although the question is skipped.
    EXPECT_EQ(view.calls, Steps{"tell NothingToSearch"});
    ASSERT_EQ(view.notices.size(), 1u);
    ASSERT_EQ(view.notices[0].unsearched.size(), 2u);
    EXPECT_EQ(view.notices[0].unsearched[0].path, nowhere);
    EXPECT_EQ(view.notices[0].text(), "指定されたパスが見つかりません。\n" + nowhere + "\n\n何も書き出していません。");
    EXPECT_EQ(view.notices[0].title(), "Korimba");
    EXPECT_EQ(read_bytes(favorites()), "the user's list\r\n");
    EXPECT_EQ(candidates(), Paths{tree.path("kept.mp3")});
    EXPECT_TRUE(taken().empty());
}

TEST_F(BatchFixture, AnEmptyCommandLineDoesNothing) {
    session.take_command_line({}, kSystemRoot);
    EXPECT_TRUE(view.calls.empty());
}

TEST(NormalisedPath, ResolvesTheSpellingInTheText) {
    // Each row is the given text, the working folder and the result. Climbing above the root stays
    // at the root, while a relative path without a working folder may keep a leading pair of dots.
    // Spaces and dots at the end of a name stay, since POSIX names may hold them, and a byte that
    // is not UTF-8 passes through.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a/b", "", "/a/b"},          {"/a/b/", "", "/a/b"},       {"/a//b///", "", "/a/b"},
        {"/a/./b/.", "", "/a/b"},      {"/a/b/../c", "", "/a/c"},   {"/a/../../..", "", "/"},
        {"/", "", "/"},                {"//", "", "/"},             {"/a/b ", "", "/a/b "},
        {"/a/b.", "", "/a/b."},        {"/a/...", "", "/a/..."},    {"/a/.b", "", "/a/.b"},
        {"b", "/w", "/w/b"},           {"./b/", "/w/", "/w/b"},     {"../b", "/w/x", "/w/b"},
        {".", "/w", "/w"},             {"..", "/", "/"},            {"/abs", "/w", "/abs"},
        {"b/../..", "", ".."},         {"./", "", "."},             {"", "", ""},
        {"lat\xE9/", "/w", "/w/lat\xE9"},
    };
    for (const auto& [in, cwd, out] : cases)
        EXPECT_EQ(normalised_path(in, cwd, PathStyle::Posix), out) << in << " in " << cwd;
}

TEST(ResolveGivenPath, UsesTheExactNameAndIgnoresCaseOnlyWhenItIsMissing) {
    TempTree tree;
    tree.file("Mixed/Case/File.mp3");
#ifndef _WIN32
    // Names that differ only in case, side by side, need a case-sensitive system.
    tree.folder("twins/Ab");
    // In byte order A comes before a, so Ab sorts ahead of aB. Asking for aB must still give aB,
    // because an exact name wins before case is ignored.
    tree.folder("twins/aB");
    // A file that sorts first beside the folder the path goes through.
    tree.file("lib/MUSIC");
    // MUSIC sorts before music, but it is a file and cannot lead to x.mp3. The lookup has to pass
    // over it when more of the path follows, and take it when lib/Music is the whole request.
    tree.file("lib/music/x.mp3");
#endif
    struct Case {
        std::string in, out;
    };
    // An empty result means that the lookup failed. The row with x/.. works although Mixed holds
    // no x, because the pair is removed from the text before the disk is consulted.
    const Case cases[] = {
        {"mixed/CASE/file.MP3", tree.path("Mixed/Case/File.mp3")},
        {"Mixed/Case/", tree.path("Mixed/Case")},
        {"mixed//case", tree.path("Mixed/Case")},
        {"./Mixed/x/../Case", tree.path("Mixed/Case")},
#ifndef _WIN32
        {"twins/aB", tree.path("twins/aB")},  // exact, though "Ab" sorts first
        {"twins/ab", tree.path("twins/Ab")},  // several matches: the smallest by bytes
        {"lib/Music/x.mp3", tree.path("lib/music/x.mp3")},  // ...that leads on
        {"lib/Music", tree.path("lib/MUSIC")},
#endif
        {"mixed/none", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_given_path(c.in, tree.root()).path, c.out) << c.in;
    EXPECT_EQ(resolve_given_path("mixed/none", tree.root()).error, ENOENT);
    // Windows says a file used as a folder is a path not found.
    EXPECT_EQ(resolve_given_path("Mixed/Case/File.mp3/x", tree.root()).error,
              platform::kWindowsPaths ? ENOENT : ENOTDIR);
}

#ifndef _WIN32
// The tree holds names that differ only in case and a name that is not
// UTF-8, which only a case-sensitive system of bytes can hold.
TEST_F(BatchFixture, EachGivenPathGivesItsEntries) {
    testing::make_given_path_tree(tree.root());
    // Makes each command line write its list and end its collection, so the next case starts with
    // no candidates and the playlist holds the entries of one case.
    state().skip_add_question = true;
    for (const auto& c : testing::given_path_cases()) {
        SCOPED_TRACE(c.what);
        session.take_command_line(c.given, tree.root());
        EXPECT_EQ(testing::playlist_entries(read_bytes(favorites()), tree.root()), testing::sorted_entries(c));
    }
}
#endif

// How the startup treats the settings file: the window creates a missing one,
// korimba-cli never writes it and, given one with --settings, needs it.
struct StartupFixture : testing::SessionFixture {};

TEST_F(StartupFixture, EachSettingsUse) {
    struct Case {
        SettingsUse use;
        bool file_there;
        bool created;
        std::vector<SettingsProblem::Kind> told;
    };
    // Of the six combinations one writes the file, CreateIfMissing without a file, and one reports
    // a problem, Read without a file. With a file present the three uses behave alike.
    const Case cases[] = {
        {SettingsUse::CreateIfMissing, false, true, {}},
        {SettingsUse::ReadIfPresent, false, false, {}},
        {SettingsUse::Read, false, false, {SettingsProblem::Kind::CannotRead}},
        {SettingsUse::CreateIfMissing, true, false, {}},
        {SettingsUse::ReadIfPresent, true, false, {}},
        {SettingsUse::Read, true, false, {}},
    };
    for (const auto& c : cases) {
        // The values in order are: use the save path, the path, quit after writing, skip the
        // question, and the format, where 0 is the HTML list and 1 the playlist. The checks on the
        // program state below follow from this line.
        const std::string stored = "1,\"/lists/a.m3u\",0,1,0\r\n";
        // An earlier row may have created the file, which would turn a row without a file into one
        // with a file.
        std::remove(settings_path().c_str());
        if (c.file_there) write_bytes(settings_path(), stored);
        testing::RecordingView v;
        Session s(v, environment());
        s.start(c.use);
        const std::string what = std::to_string(static_cast<int>(c.use)) + (c.file_there ? " with a file" : "");
        // Three outcomes are told apart: a file that was there keeps its bytes, a created one
        // holds the defaults with the desktop's playlist as its path, and where none was made the
        // read gives an empty text.
        EXPECT_EQ(read_bytes(settings_path()),
                  c.file_there ? stored : c.created ? "0,\"" + favorites() + "\",0,0,1\r\n" : "")
            << what;
        std::vector<SettingsProblem::Kind> told;
        for (const auto& n : v.told(Notice::Kind::SettingsProblems))
            for (const auto& p : n.problems) told.push_back(p.kind);
        EXPECT_EQ(told, c.told) << what;
        EXPECT_EQ(s.state().default_file, favorites()) << what;
        if (c.file_there) {
            EXPECT_TRUE(s.state().use_save_path) << what;
            EXPECT_TRUE(s.state().skip_add_question) << what;
            EXPECT_EQ(s.state().format, OutputFormat::HtmlList) << what;
            EXPECT_EQ(s.options().path_text(), "/lists/a.m3u") << what;
        } else {
            EXPECT_FALSE(s.state().use_save_path) << what;
            EXPECT_EQ(s.state().format, OutputFormat::Playlist) << what;
        }
    }
}

TEST_F(StartupFixture, TheDesktopAndItsPlaylistComeFromTheLookup) {
    using testing::native;
    // The length is given because construction from a plain literal would stop at the NUL by
    // itself and test nothing. It counts 12 characters up to Desk, the NUL and 3 more, 16 in all.
    // The desktop is set before start(), which asks for it.
    desktop = native(std::string("/home/u/Desk\0top", 16));  // a NUL ends the lookup's answer
    start(SettingsUse::ReadIfPresent);
    EXPECT_EQ(state().desktop_path, native("/home/u/Desk"));
    EXPECT_EQ(state().default_file, native("/home/u/Desk/Favorites.m3u"));
    EXPECT_EQ(options().path_text(), native("/home/u/Desk/Favorites.m3u"));
    EXPECT_FALSE(file_exists(settings_path()));  // read only if present: never written

    testing::RecordingView v;
    // The lookup may answer with a separator at the end; the playlist's path must not get a second
    // one.
    desktop = native("/home/u/Desktop/");
    Session s(v, environment());
    s.start(SettingsUse::ReadIfPresent);
    EXPECT_EQ(s.state().default_file, native("/home/u/Desktop/Favorites.m3u"));
}

TEST_F(StartupFixture, RunChoicesWinOverTheSettingsAndAreNeverStored) {
    // The settings: a save path, quit after writing, ask first, the HTML list.
    const std::string stored = "1,\"" + home.path("stored.m3u") + "\",1,0,0\r\n";
    write_bytes(settings_path(), stored);
    tree.file("a.mp3");
    const std::string chosen = tree.path("chosen.m3u");
    struct Case {
        const char* what;
        RunChoices choices;
        std::string written;  // where the list goes
        bool asked;
        bool quit;
    };
    std::vector<Case> cases;
    cases.push_back({"no choice: the settings", {}, home.path("stored.htm"), true, false});
    RunChoices all;
    all.output_path = chosen;
    all.format = OutputFormat::Playlist;
    all.never_ask = true;
    cases.push_back({"every choice", all, chosen, false, false});
    RunChoices html_only;
    html_only.format = OutputFormat::HtmlList;
    html_only.never_ask = true;
    // The chosen path ends in .m3u, but the HTML format writes beside it under the ending .htm, so
    // this row expects chosen.htm. The first row gets stored.htm from the settings in the same
    // way.
    html_only.output_path = chosen;
    cases.push_back({"the HTML list beside the chosen path", html_only, tree.path("chosen.htm"), false, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::RecordingView v;
        Session s(v, environment());
        // Copied before c.choices is moved into the session, since the quit check below still has
        // to know whether never_ask was set.
        const RunChoices choices = c.choices;
        s.start(SettingsUse::ReadIfPresent, 1000, std::move(c.choices));
        s.take_command_line({tree.path("a.mp3")}, tree.root());
        EXPECT_EQ(v.question_open, c.asked);
        if (c.asked) s.answer(AddFilesAnswer::No);
        // Looks for the path inside the file instead of comparing all bytes, because the rows
        // write two different formats.
        EXPECT_NE(read_bytes(c.written).find(tree.path("a.mp3")), std::string::npos);
        // The stored settings ask for a quit after writing, and never_ask overrides that. The quit
        // is thus expected in the row without choices and in neither of the others.
        EXPECT_EQ(v.quit_asked, !choices.never_ask) << "the settings say to quit after writing";
        EXPECT_EQ(read_bytes(settings_path()), stored) << "the choices are never stored";
        EXPECT_TRUE(s.state().use_save_path && s.state().quit_after_output && !s.state().skip_add_question &&
                    s.state().format == OutputFormat::HtmlList)
            << "the program state stays the settings'";
        // Clears the list just written, so that a later row cannot pass on a file left by an
        // earlier one.
        std::remove(c.written.c_str());
    }
}

TEST(NoticeTexts, EachKindHasItsMessageBox) {
    struct Case {
        Notice notice;
        std::string text, title;
    };
    Notice written(Notice::Kind::Written);
    written.path = "/home/u/Favorites.m3u";
    written.written = 7;
    // The variants are copies, so the path and count must be set on written before this point;
    // each variant then changes just the field it is about.
    Notice empty = written;  // an empty list is told as such
    empty.written = 0;
    Notice left_out = written;
    left_out.left_out = 3;
    Notice failed(Notice::Kind::WriteFailed);
    failed.path = "/x/list.m3u";
    // The error number picks the Japanese reason; the English text below is used when the number
    // has no Japanese reason of its own. The failed row therefore expects the Japanese words for a
    // full disk and not this text.
    failed.error = ENOSPC;
    failed.reason = "No space left on device";
    Notice missing(Notice::Kind::SomeUnsearched);
    missing.unsearched = {{"/a", Unsearched::Why::Missing, ENOENT, "No such file", true},
                          {"b", Unsearched::Why::Unreadable, EACCES, "Permission denied", true}};
    Notice nothing(Notice::Kind::NothingToSearch);
    nothing.unsearched = {{"/a", Unsearched::Why::Missing, ENOENT, "No such file", true}};
    Notice swallowed = nothing;
    // What a Windows program receives for "C:\My Music\" in quotes: the backslash makes the
    // closing quote part of the name. The flag set below adds the hint on how to type it.
    swallowed.unsearched[0].path = R"(C:\My Music")";
    swallowed.unsearched[0].swallowed_quote = true;
    Notice none_readable = nothing;
    // Changing the cause also changes the first line of the box: a missing path is said not to be
    // found, an unreadable one not to be searchable.
    none_readable.unsearched[0].why = Unsearched::Why::Unreadable;
    none_readable.unsearched[0].error = EIO;
    none_readable.unsearched[0].reason = "Input/output error";
    Notice uncommon = none_readable;  // a reason without a Japanese one of its own: the system's text
    uncommon.unsearched[0].error = EXDEV;
    uncommon.unsearched[0].reason = "Invalid cross-device link";
    Notice everything = written;
    everything.left_out = 1;
    everything.skipped_paths = 2;
    everything.unreadable_folders = 3;
    Notice problems(Notice::Kind::SettingsProblems);
    problems.problems = {{SettingsProblem::Kind::CannotRead, "/c/TOVEN.ini", {}, {}, 2, "No such file"}};
    Notice not_stored = problems;
    not_stored.kind = Notice::Kind::SettingsNotStored;
    const Case cases[] = {
        {written, "作ってやったぞ\n/home/u/Favorites.m3u\n7 件の項目を書き出しました。", "m3u 作成完了"},
        {empty, "作ってやったぞ\n/home/u/Favorites.m3u\n0 件の項目を書き出しました。", "m3u 作成完了"},
        {left_out, "作ってやったぞ\n/home/u/Favorites.m3u\n7 件の項目を書き出しました。\n改行を含む 3 件の項目は書き出していません。", "m3u 作成完了"},
        {Notice(Notice::Kind::InUse), "そのファイルは使用中です。", "警告"},
        {Notice(Notice::Kind::NoOutputPath), "保存場所を指定してください", "保存場所を指定してください"},
        {Notice(Notice::Kind::OptionsNeedPath), "保存場所を指定してください", "保存場所を指定してください"},
        {failed,
         "ファイルを書き込めませんでした。\n/x/list.m3u\n理由: ディスクの空き容量が足りません\n"
         "元のファイルはそのままです。リストは消していません。",
         "m3u 作成失敗"},
        {everything,
         "作ってやったぞ\n/home/u/Favorites.m3u\n7 件の項目を書き出しました。\n改行を含む 1 件の項目は書き出していません。\n"
         "検索できなかった 2 件のパスは飛ばしました。\n"
         "読めなかった 3 件のフォルダは飛ばしました。",
         "m3u 作成完了"},
        {missing, "検索できないパスを飛ばしました。\n/a\nb（読めません: アクセスが拒否されました）", "Korimba"},
        {nothing, "指定されたパスが見つかりません。\n/a\n何も書き出していません。", "Korimba"},
        {swallowed,
         "指定されたパスが見つかりません。\nC:\\My Music\"（閉じる \" の直前の \\ は \" を名前の一部にします。最後の \\ "
         "を省くか、\\\\ と二つ重ねてください: \"C:\\My Music\" または \"C:\\My Music\\\\\"）\n何も書き出していません。",
         "Korimba"},
        {uncommon, "指定されたパスを検索できません。\n/a（読めません: Invalid cross-device link）\n何も書き出していません。",
         "Korimba"},
        {none_readable, "指定されたパスを検索できません。\n/a（読めません: 入出力エラーが起きました）\n何も書き出していません。",
         "Korimba"},
        {problems, settings_problems_message(problems.problems), "Korimba - 設定ファイル"},
        {not_stored, settings_problems_message(problems.problems), "Korimba - オプション"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.notice.text(), c.text) << testing::kind_name(c.notice.kind);
        EXPECT_EQ(c.notice.title(), c.title) << testing::kind_name(c.notice.kind);
        // Checked on each row in both directions: InUse is the one critical kind here, and the two
        // kinds about the options dialog are the ones that answer true to about_options().
        EXPECT_EQ(c.notice.critical(), c.notice.kind == Notice::Kind::InUse);
        EXPECT_EQ(c.notice.about_options(), c.notice.kind == Notice::Kind::OptionsNeedPath ||
                                                c.notice.kind == Notice::Kind::SettingsNotStored);
    }
    // The table takes the expected settings text from settings_problems_message itself, so this
    // separate look for the path checks that the text really names the file.
    EXPECT_NE(problems.text().find("/c/TOVEN.ini"), std::string::npos);
}

// However many paths a message is about, its box names the first three and
// counts the rest, so that it stays on the screen.
TEST(NoticeTexts, EveryListInABoxNamesThreeAndCountsTheRest) {
    const auto missing = [](std::size_t count) {
        std::vector<Unsearched> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back({"/gone/" + std::to_string(i), Unsearched::Why::Missing, ENOENT, "No such file", true});
        return list;
    };
    // The generated paths are numbered from zero, so the three shown are the same for each count
    // and just the line with the remainder changes.
    const std::string three = "\n/gone/0\n/gone/1\n/gone/2";
    struct Case {
        Notice::Kind kind;
        std::size_t count;
        std::string text;
    };
    // Three paths are the limit and need no remainder line; the fourth brings it in with a count
    // of 1. From there on it is the count less three: 200 gives 197 and 10000 gives 9997.
    const Case cases[] = {
        {Notice::Kind::NothingToSearch, 3, "指定されたパスが見つかりません。" + three + "\n何も書き出していません。"},
        {Notice::Kind::NothingToSearch, 4, "指定されたパスが見つかりません。" + three + "\nほか 1 件\n何も書き出していません。"},
        {Notice::Kind::NothingToSearch, 200, "指定されたパスが見つかりません。" + three + "\nほか 197 件\n何も書き出していません。"},
        {Notice::Kind::SomeUnsearched, 10000, "検索できないパスを飛ばしました。" + three + "\nほか 9997 件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Notice notice(c.kind);
        notice.unsearched = missing(c.count);
        EXPECT_EQ(notice.text(), c.text);
    }
    // The entries that a playlist could not hold, also when more were kept than are shown.
    Notice written(Notice::Kind::Written);
    written.path = "/m/list.m3u";
    written.beside = "/m/list.m3u8";
    // The total is larger than the kept examples. The remainder comes from the total, 6 less the 3
    // shown, and not from the list of five, which would give 2.
    written.unheld = 6;
    written.first_unheld = {"/a", "/b", "/c", "/d", "/e"};
    const std::string text = written.text();
    EXPECT_NE(text.find("\n/a\n/b\n/c\nほか 3 件\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("/d"), std::string::npos) << text;
}

// The window's reasons: Japanese for the common causes, the system's text for the rest.
TEST(NoticeTexts, CommonReasonsAreJapaneseAndTheRestAreTheSystems) {
    struct Case {
        int error;
        const char* expected;  // nullptr: the system's text
    };
    // The last three rows have no Japanese reason and must return the system's text unchanged, the
    // zero of no error among them.
    const Case cases[] = {
        {ENOENT, "見つかりません"},
        {EACCES, "アクセスが拒否されました"},
        {EPERM, "この操作は許可されていません"},
        {EISDIR, "フォルダーです"},
        {ENOTDIR, "フォルダーではありません"},
        {ENOSPC, "ディスクの空き容量が足りません"},
#ifdef EDQUOT
        {EDQUOT, "ディスクの使用量の上限 (クォータ) を超えました"},
#endif
        {EROFS, "読み取り専用のファイル システムです"},
        {EBUSY, "使用中です"},
        {ENAMETOOLONG, "名前が長すぎます"},
        {ELOOP, "シンボリック リンクがループしているか、多すぎます"},
        {EIO, "入出力エラーが起きました"},
        {EXDEV, nullptr},
        {EINVAL, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        const std::string system = platform::error_text(c.error);
        EXPECT_EQ(japanese_reason(c.error, system), c.expected ? std::string(c.expected) : system) << c.error;
        // Every message of the window that gives a reason takes it from there.
        Notice failed(Notice::Kind::WriteFailed);
        failed.path = "/x";
        failed.error = c.error;
        failed.reason = system;
        // The line break in the searched text makes the match cover the whole reason, so a longer
        // text that merely begins with the same words would not pass.
        EXPECT_NE(failed.text().find("理由: " + japanese_reason(c.error, system) + "\n"), std::string::npos) << c.error;
        SettingsProblem problem{SettingsProblem::Kind::CannotRead, "/c/TOVEN.ini", {}, {}, c.error, system};
        EXPECT_NE(problem.message().find("理由: " + japanese_reason(c.error, system) + "\n"), std::string::npos) << c.error;
    }
}

// The message boxes show names cleaned (an escape, a C1 control, a byte that
// is not UTF-8, a bidirectional override each become "?"); their own
// Japanese text and the Japanese in a name pass unchanged.
TEST(NoticeTexts, NamesAreShownCleaned) {
    // The literal is split after 9B because a hexadecimal escape takes in all the digits that
    // follow, and the 31 would become part of it. C2 9B is one character in two bytes and gives
    // one question mark; FF and the three-byte override give one each, hence the two in a row
    // before pm3.
    const std::string name = "/曲/gone\x1b[2J\xC2\x9B" "31m\xFF\xE2\x80\xAEpm3.mp3";
    const std::string shown = "/曲/gone?[2J?31m??pm3.mp3";
    Notice nothing(Notice::Kind::NothingToSearch);
    nothing.unsearched = {{name, Unsearched::Why::Missing, ENOENT, "No such file", true}};
    Notice failed(Notice::Kind::WriteFailed);
    failed.path = name;
    // No error number is set here, so the box shows this reason text as it stands.
    failed.reason = "Permission denied";
    Notice problems(Notice::Kind::SettingsProblems);
    // The cleaning covers the stored value as well as the file's path: the escape and the bell in
    // it each become a question mark. The second problem's path is given with its length, 6
    // characters, the NUL and 4 more, so that the part behind the NUL survives to be shown.
    problems.problems = {{SettingsProblem::Kind::NotInteger, name, "format", "1\x1b]0;x\x07", 0, {}},
                         {SettingsProblem::Kind::NulInPath, "/c/TOVEN.ini", "save_path", std::string("/x/nul\0.m3u", 11), 0, {}}};
    const std::pair<Notice, std::string> cases[] = {
        {nothing, "指定されたパスが見つかりません。\n" + shown + "\n何も書き出していません。"},
        {failed, "ファイルを書き込めませんでした。\n" + shown +
                     "\n理由: Permission denied\n元のファイルはそのままです。リストは消していません。"},
        {problems, "設定ファイルの「出力ファイル形式」の値「1?]0;x?」は整数として読めません。\n" + shown +
                       "\n既定値を使います。\n設定ファイルの 2 番目の値「/x/nul?.m3u」は NUL 文字を含むため使えません。\n"
                       "/c/TOVEN.ini\n既定値を使います。"},
    };
    for (const auto& [notice, text] : cases) EXPECT_EQ(notice.text(), text) << testing::kind_name(notice.kind);
    EXPECT_EQ(failed.path, name) << "the notice itself keeps the name as it is";
}

}  // namespace
}  // namespace korimba
