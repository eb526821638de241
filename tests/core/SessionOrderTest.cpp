// Events in every order: a scripted view delivers user events at each point
// where the session lets events run (each wait of a search, the output step's
// event pass, each message box and save dialog), over every placement of
// pairs and of the triples that matter most, and checks after each run what
// the user must be able to rely on:
//
// - every dropped folder lands whole in one written list or in the open
//   collection (never split, never twice, never lost without a キャンセル,
//   an in-use target or the program's end);
// - each write goes to the target and format committed before it, and writes
//   happen only for an いいえ;
// - a cancelled options dialog changes neither the program state nor the file;
// - a file another program holds is never replaced;
// - the completion message counts the unreadable folders of its own list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildLock.h"
#include "FileBytes.h"
#include "MemoryClipboard.h"
#include "TempTree.h"
#include "core/output/OutputPath.h"
#include "core/session/Session.h"
#include "platform/AtomicFile.h"

namespace korimba {
namespace {

using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;

enum class Event {
    DropB,        // a second folder dropped
    HandOverC,    // a later start hands a third folder over
    Yes,          // はい (only while the question is open)
    No,           // いいえ (only while the question is open)
    Cancel,       // キャンセル (only while the question is open)
    HtmlOk,       // options: html形式, OK
    HtmlCancel,   // options: html形式, 自動終了, 保存場所指定 and a browse; then キャンセル
    HeldOk,       // options: 保存場所指定, a browse to a playlist another program holds, OK
    BrowseEscOk,  // options: 保存場所指定, a browse cancelled, OK
    Quit,         // the exit sequence
};

const char* name(Event e) {
    switch (e) {
        case Event::DropB: return "DropB";
        case Event::HandOverC: return "HandOverC";
        case Event::Yes: return "Yes";
        case Event::No: return "No";
        case Event::Cancel: return "Cancel";
        case Event::HtmlOk: return "HtmlOk";
        case Event::HtmlCancel: return "HtmlCancel";
        case Event::HeldOk: return "HeldOk";
        case Event::BrowseEscOk: return "BrowseEscOk";
        case Event::Quit: return "Quit";
    }
    return "?";
}

/// What every run shares: the folders dropped, and a playlist held by another process.
struct World {
    TempTree tree;
    std::map<std::string, std::vector<std::string>> files;  // each dropped folder's media files, by name
    std::string missing = tree.path("A-gone");               // dropped with A: skipped and counted
    std::string held = tree.path("held.m3u");
    std::string stored = tree.path("lists/stored.m3u");
    std::unique_ptr<testing::ChildLock> lock;

    World() {
        for (int i = 1; i <= 4; ++i) files["A"].push_back(tree.file("A/a" + std::to_string(i) + ".mp3"));
        files["A"].push_back(tree.file("A/deep/a9.mp3"));
        for (int i = 1; i <= 3; ++i) files["B"].push_back(tree.file("B/b" + std::to_string(i) + ".mp3"));
        files["C"].push_back(tree.file("C/c1.mp3"));
        tree.folder("lists");
        hold();
    }
    /// The playlist another program holds; again after a run replaced it.
    void hold() {
        lock.reset();
        write_bytes(held, "held\r\n");
        lock = std::make_unique<testing::ChildLock>(held, testing::ChildLock::Kind::FlockExclusive);
    }
};

World& world() {
    static World w;
    return w;
}

struct Placed {
    Event event;
    int point;  // the index of the point where the session lets events run
};

/// One write as the file system saw it.
struct Write {
    std::string path;
    std::string bytes;
    bool html_committed;  // html形式 was committed before it
    bool held_committed;  // the held playlist was committed as the target before it
};

class Run : public SessionView {
public:
    explicit Run(std::vector<Placed> script) : script_(std::move(script)), delivered_(script_.size(), false) {
        environment_.settings_path = home_.path("TOVEN.ini");
        desktop_ = home_.folder("Desktop");
        environment_.desktop_folder = [this] { return desktop_; };
        environment_.now = [] { return platform::CivilTime{1992, 9, 27, 0, 0, 0}; };
        environment_.clipboard = &clipboard_;
        session_ = std::make_unique<Session>(*this, environment_);
        session_->set_file_writer(whole_file_writer([this](const std::string& path, std::string_view bytes) {
            writes_.push_back({path, std::string(bytes), html_committed_, held_committed_});
            // An いいえ writes every folder dropped before it.
            if (expected_) {
                for (const auto& folder : *expected_)
                    if (!holds(bytes, folder)) fail("いいえ wrote a list without " + folder + ", dropped before it");
                expected_.reset();
            }
            for (auto it = unwritten_.begin(); it != unwritten_.end();)
                it = holds(bytes, *it) ? unwritten_.erase(it) : std::next(it);
            return platform::write_file_atomically(path, bytes);
        }));
    }

    /// The run: the startup, a drop of A, then いいえ for each question left open.
    void play() {
        write_bytes(environment_.settings_path, "1,\"" + world().stored + "\",0,0,1\r\n");
        session_->start(SettingsUse::CreateIfMissing);
        ++dropped_["A"];
        unwritten_.insert("A");
        session_->take_drop({world().tree.path("A"), world().missing});
        for (int flush = 0; flush < 6 && !ended_ && question_open_; ++flush) deliver(Event::No);
    }

    /// Whether the point of the script's `index`th event was reached.
    bool delivered(std::size_t index) const { return delivered_[index]; }

    /// What went wrong, one line each; empty when every invariant held.
    std::vector<std::string> violations() {
        World& w = world();
        if (read_bytes(w.held) != "held\r\n") {
            fail("the held playlist was replaced");
            w.hold();
        }
        if (settled_ != handed_over_)
            fail(std::to_string(handed_over_) + " hand-overs settled " + std::to_string(settled_) + " times");

        // Each folder wholly in one list, or wholly in the open collection.
        const std::vector<std::string> open = session_->candidates().entries();
        for (const auto& [folder, count] : dropped_) {
            const auto& files = w.files.at(folder);
            std::size_t whole = 0;
            const auto check = [&](const std::string& where, const std::function<bool(const std::string&)>& has) {
                std::size_t n = 0;
                for (const auto& f : files) n += has(f) ? 1 : 0;
                if (n != 0 && n != files.size())
                    fail(folder + " split: " + std::to_string(n) + " of " + std::to_string(files.size()) + " in " + where);
                if (n == files.size()) ++whole;
            };
            for (const auto& write : writes_)
                check(write.path, [&](const std::string& f) { return write.bytes.find(leaf(f)) != std::string::npos; });
            check("the open collection", [&](const std::string& f) { return std::count(open.begin(), open.end(), f) > 0; });
            // A folder dropped again into the same collection is there once.
            if (whole > count) fail(folder + " in " + std::to_string(whole) + " lists");
            if (whole == 0 && !may_lose_) fail(folder + " lost");
        }

        // Writes only for an いいえ, each to what was committed before it.
        if (writes_.size() > nos_) fail(std::to_string(writes_.size()) + " writes for " + std::to_string(nos_) + " いいえ");
        for (const auto& write : writes_) {
            const std::string playlist = write.held_committed ? w.held : w.stored;
            const std::string expected = write.html_committed ? html_path(playlist) : playlist;
            if (write.path != expected) fail("wrote " + write.path + " where " + expected + " was chosen");
        }

        // The completion message counts the skipped paths of its own list alone.
        for (const auto& [written, write] : written_) {
            const std::size_t skipped = write.find(leaf(w.files.at("A").front())) != std::string::npos ? 1 : 0;
            if (written.skipped_paths != skipped)
                fail("the message counts " + std::to_string(written.skipped_paths) + " skipped paths, its list " +
                     std::to_string(skipped));
        }
        return problems_;
    }

    // The view.
    void show_caption(const std::string&) override {}
    void show_status(StatusDisplay status) override { status_ = status; }
    void ask_add_files() override { question_open_ = true; }
    void close_add_files() override { question_open_ = false; }
    void tell(const Notice& notice) override {
        if (notice.kind == Notice::Kind::Written) written_.emplace_back(notice, writes_.empty() ? "" : writes_.back().bytes);
        if (notice.kind == Notice::Kind::WriteFailed) fail("a write failed: " + notice.text());
        if (notice.kind == Notice::Kind::NoOutputPath) fail("いいえ found no output path");
        point();  // a message box runs the window's events until it closes
    }
    std::optional<std::string> choose_file(const SaveFileRequest&) override {
        point();  // so does the save dialog
        auto answer = std::move(next_choice_);
        next_choice_.reset();
        return answer;
    }
    void quit() override { exit_sequence(); }
    void wait_for_search(RunningSearch& search) override {
        point();  // the search runs, nothing of it collected yet
        while (!search.wait_for(std::chrono::milliseconds(50))) {
        }
        search.collect();
        point();  // the search has ended, its loop not yet left
    }
    void let_events_run(const SearchProgress&) override { point(); }

private:
    static std::string leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    static bool holds(std::string_view bytes, const std::string& folder) {
        return bytes.find(leaf(world().files.at(folder).front())) != std::string_view::npos;
    }
    void fail(const std::string& what) { problems_.push_back(what); }

    void point() {
        const int here = points_++;
        for (std::size_t i = 0; i < script_.size(); ++i)
            if (script_[i].point == here) {
                delivered_[i] = true;
                deliver(script_[i].event);
            }
    }

    void drop(const std::string& folder) {
        ++dropped_[folder];
        unwritten_.insert(folder);
        session_->take_drop({world().tree.path(folder)});
    }

    void exit_sequence() {
        if (ended_) return;
        ended_ = true;
        may_lose_ = true;
        session_->end();
        session_->options().close();
    }

    void deliver(Event e) {
        if (ended_) return;
        const bool about_options = e == Event::HtmlOk || e == Event::HtmlCancel || e == Event::HeldOk || e == Event::BrowseEscOk;
        // The save dialog is modal to the options dialog: only the main window and the question take events then.
        if (about_options && in_options_) return;
        struct InOptions {
            bool& flag;
            bool was;
            ~InOptions() { flag = was; }
        } in_options{in_options_, in_options_};
        if (about_options) in_options_ = true;
        OptionsModel& options = session_->options();
        switch (e) {
            case Event::DropB: drop("B"); break;
            case Event::HandOverC:
                ++handed_over_;
                ++dropped_["C"];
                unwritten_.insert("C");
                session_->take_command_line({"C"}, world().tree.root(), [this](bool) { ++settled_; });
                break;
            case Event::Yes:
            case Event::No:
            case Event::Cancel:
                if (!question_open_) return;  // no button to press
                if (e == Event::No) {
                    ++nos_;
                    // A second いいえ during the output step asks for the list being written.
                    if (status_ != StatusDisplay::Writing && !expected_) expected_ = unwritten_;
                }
                if (e == Event::Cancel) {
                    may_lose_ = true;
                    unwritten_.clear();
                    expected_.reset();
                }
                session_->answer(e == Event::Yes ? AddFilesAnswer::Yes
                                 : e == Event::No ? AddFilesAnswer::No
                                                  : AddFilesAnswer::Cancel);
                break;
            case Event::HtmlOk:
                session_->open_options();
                options.select_format(OutputFormat::HtmlList);
                session_->accept_options();
                html_committed_ = true;
                break;
            case Event::HtmlCancel: {
                const ProgramState before = session_->state();
                const std::string stored = read_bytes(environment_.settings_path);
                session_->open_options();
                options.select_format(OutputFormat::HtmlList);
                options.set_quit_after_output(true);
                options.set_save_to_chosen_place(true);
                next_choice_ = home_.path("elsewhere.m3u");
                session_->browse_for_output();
                options.cancel();
                const ProgramState& after = session_->state();
                if (after.format != before.format || after.quit_after_output != before.quit_after_output ||
                    after.use_save_path != before.use_save_path || after.browsed != before.browsed ||
                    after.chosen_file != before.chosen_file || output_path(after) != output_path(before))
                    fail("a cancelled options dialog changed the program state");
                if (read_bytes(environment_.settings_path) != stored) fail("a cancelled options dialog wrote the settings");
                break;
            }
            case Event::HeldOk:
                session_->open_options();
                options.set_save_to_chosen_place(true);
                next_choice_ = world().held;
                session_->browse_for_output();
                session_->accept_options();
                held_committed_ = true;
                may_lose_ = true;  // the in-use message drops the collection
                expected_.reset();
                break;
            case Event::BrowseEscOk:
                session_->open_options();
                options.set_save_to_chosen_place(true);
                session_->browse_for_output();
                session_->accept_options();
                break;
            case Event::Quit: exit_sequence(); break;
        }
    }

    TempTree home_;
    std::string desktop_;
    platform::MemoryClipboard clipboard_;
    SessionEnvironment environment_;
    std::unique_ptr<Session> session_;
    std::vector<Placed> script_;
    std::vector<bool> delivered_;  // the point of each scripted event was reached
    std::optional<std::string> next_choice_;
    int points_ = 0;
    bool question_open_ = false;
    bool ended_ = false;
    bool in_options_ = false;  // an options event runs (its save dialog may be open)
    bool may_lose_ = false;
    bool html_committed_ = false;
    bool held_committed_ = false;
    int handed_over_ = 0;
    int settled_ = 0;
    std::size_t nos_ = 0;
    std::map<std::string, std::size_t> dropped_;
    std::set<std::string> unwritten_;                // folders dropped, in no list yet, not cancelled
    std::optional<std::set<std::string>> expected_;  // what the next write must hold
    StatusDisplay status_ = StatusDisplay::Resting;
    std::vector<Write> writes_;
    std::vector<std::pair<Notice, std::string>> written_;  // each completion message with what was written
    std::vector<std::string> problems_;
};

std::string describe(const std::vector<Placed>& script) {
    std::ostringstream out;
    for (const auto& p : script) out << name(p.event) << "@" << p.point << " ";
    return out.str();
}

// Points are numbered as they come; a placement past the last point reached
// is not tried further.
constexpr int kMostPoints = 16;

void play_all(const std::vector<std::vector<Event>>& orders) {
    std::vector<std::string> failures;
    for (const auto& events : orders) {
        std::vector<Placed> script(events.size());
        // Each event at every point from the one before it on; true when the
        // event at `index` was delivered in some run.
        const std::function<bool(std::size_t, int)> place = [&](std::size_t index, int from) {
            bool any = false;
            for (int p = from; p < kMostPoints; ++p) {
                script[index] = {events[index], p};
                bool here = false;
                if (index + 1 == events.size()) {
                    Run run(script);
                    run.play();
                    for (const auto& v : run.violations())
                        if (failures.size() < 40) failures.push_back(describe(script) + ": " + v);
                    here = run.delivered(index);
                } else {
                    here = place(index + 1, p);
                }
                if (!here) break;  // later points are not reached either
                any = true;
            }
            return any;
        };
        place(0, 0);
    }
    std::string all;
    for (const auto& f : failures) all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

const std::vector<Event> kEvents = {Event::DropB,  Event::HandOverC,  Event::Yes,    Event::No,
                                    Event::Cancel, Event::HtmlOk,     Event::HtmlCancel, Event::HeldOk,
                                    Event::BrowseEscOk, Event::Quit};

TEST(SessionOrder, EveryPlacementOfOneEvent) {
    std::vector<std::vector<Event>> orders;
    for (const Event e : kEvents) orders.push_back({e});
    play_all(orders);
}

TEST(SessionOrder, EveryPlacementOfEveryPairOfEvents) {
    std::vector<std::vector<Event>> orders;
    for (const Event first : kEvents)
        for (const Event second : kEvents) orders.push_back({first, second});
    play_all(orders);
}

// A second drop against the answers and a change of target, in every order.
TEST(SessionOrder, EveryPlacementOfTheTriplesThatMatterMost) {
    std::vector<std::vector<Event>> orders;
    for (std::vector<Event> triple : {std::vector<Event>{Event::DropB, Event::No, Event::HeldOk},
                                      std::vector<Event>{Event::DropB, Event::Cancel, Event::No},
                                      std::vector<Event>{Event::DropB, Event::Yes, Event::No},
                                      std::vector<Event>{Event::No, Event::HtmlOk, Event::No}}) {
        std::sort(triple.begin(), triple.end());
        do orders.push_back(triple);
        while (std::next_permutation(triple.begin(), triple.end()));
    }
    play_all(orders);
}

}  // namespace
}  // namespace korimba
