#pragma once
// The session: one run of Korimba from the paths handed over to a written
// file, the same for the window and for korimba-cli. Both front ends drive it
// and implement its one view.
//
//   take_command_line / take_drop           (a batch of paths)
//     -> each path: resolved; a finder walks it; its media files and the
//        path itself join the candidate list
//     -> clean_up
//     -> skip_add_question ? write_output : view.ask_add_files
//                                            answer(Yes | No -> write_output | Cancel)
//   write_output: in-use check, list text to the clipboard, the playlist or
//   the HTML list written, the lists emptied, view.tell(Written) or view.quit
//
// Every given path is resolved (resolve_given_path) and searched under that
// one spelling. One that cannot be searched (missing, unreadable, neither file
// nor folder) is skipped and told, and so is every folder below that could
// not be read; a batch in which no given path could be searched writes
// nothing.
//
// A folder is searched on threads of its own (FolderWalker) while the view
// waits in its own way (wait_for_search): the window keeps its events running,
// and what was found reaches the candidate list on the session's thread.
//
// The session is always in one of the states below (session_state()), and
// what an event does depends on the state alone. Events reach it only where
// the view lets them run: a search's waits, the output step's one event pass,
// and the message boxes and dialogs the view shows meanwhile.
//
//   Idle       nothing runs, no question is open
//   Asking     "ファイルを追加しますか？" is open, nothing runs
//   Searching  a batch is searched, cleaned up and told (a question may be open)
//   Writing    an output step runs
//   Quitting   the automatic quit waits for the batches taken meanwhile
//   Ended      the program is ending; nothing more runs
//
//   event        Idle / Asking       Searching             Writing              Quitting      Ended
//   -----------  ------------------  --------------------  -------------------  ------------  -------
//   a drop or    act now; joins the  wait, then join the   wait; after the      act now,      refused
//   a hand-over  open collection     running collection    step, a batch of     then quit     (settled
//                                                          its own                            not taken)
//   an answer    act now (Asking)    wait until the        wait; then act if    -             ignored
//                                    search ends, then     its question is
//                                    act on the whole      open and its
//                                    collection            collection unwritten
//   options OK   act now             act now               act now during the   act now       ignored
//                                                          events pass; the
//                                                          step takes its
//                                                          target after it
//   a browse     the draft only      the draft only        the draft only       the draft     ignored
//   result
//   options      drop the draft      drop the draft        drop the draft       drop the      -
//   Cancel/Esc                                                                  draft
//   the quit     end                 end: the search       end: nothing more    end           -
//   (menu, box)                      stops                 is written
//
// Waiting events act in the order they came, once the state that held them
// has ended. A batch that ends with the question skipped while another batch
// waits leaves the writing to the last of them, so that paths dropped during
// a search join its output instead of replacing it.
//
// The output step runs its one events pass first; then it takes its target,
// its format and the in-use answer together, and nothing changes them until
// the write has ended. An answer whose question that step closed (a second
// いいえ, a キャンセル after いいえ) does nothing; one whose collection the
// step wrote only closes its question.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/ProgramState.h"
#include "core/collection/CandidateList.h"
#include "core/collection/FileTags.h"
#include "core/collection/FolderWalker.h"
#include "core/output/OutputWriter.h"
#include "core/output/PlaylistText.h"
#include "core/session/Notice.h"
#include "core/session/SessionView.h"
#include "core/settings/OptionsModel.h"
#include "core/settings/SettingsFile.h"
#include "platform/Clipboard.h"
#include "platform/Encoding.h"
#include "platform/LocalTime.h"

namespace korimba {

/// What the session takes from the machine. The programs use the system's;
/// tests pass temporary folders, a fixed time and a clipboard in memory.
/// What a collection leaves once it has ended (written or thrown away): the
/// entries found and what was read of them.
struct SpentCollection {
    CandidateList candidates;
    std::unordered_map<std::string, std::int64_t> times;
    std::unordered_map<std::string, FileTags> tags;
};

struct SessionEnvironment {
    std::string settings_path;                    ///< the settings file (TOVEN.ini)
    std::function<std::string()> desktop_folder;  ///< the desktop folder lookup
    std::function<platform::CivilTime()> now;     ///< the current local time
    platform::Clipboard* clipboard = nullptr;     ///< where the list text is staged; required
    /// Takes each collection that has ended; when empty, it is freed there and
    /// then. A program that ends right after its write may keep it for the
    /// system to take back with the process, which is faster than freeing
    /// hundreds of thousands of entries one by one.
    std::function<void(SpentCollection&&)> let_go;

    /// The program's own: settings_path(), platform::desktop_folder(),
    /// platform::now_local(), and `clipboard`.
    static SessionEnvironment system(platform::Clipboard& clipboard);
};

/// How the startup treats the settings file.
enum class SettingsUse {
    CreateIfMissing,  ///< the window: a missing file is created with the defaults
    ReadIfPresent,    ///< korimba-cli: read when it exists, never written
    Read,             ///< korimba-cli --settings FILE: read; a missing file is a problem
};

/// Choices that hold for a whole run whatever the settings say: korimba-cli's
/// options. They are applied by the session and never stored.
struct RunChoices {
    /// Standard output (or another stream) in place of a file: no in-use check
    /// and no HTML ending; `name` stands for it in the notices.
    struct Stream {
        std::string name;
        FileWriter writer;
        std::string folder;  ///< what relative entries start from: a stream has no folder of its own
    };
    std::optional<std::string> output_path;  ///< the playlist's path (the HTML list goes beside it)
    std::optional<Stream> output_stream;     ///< wins over output_path
    std::optional<OutputFormat> format;      ///< the format to write
    bool never_ask = false;                  ///< write at once after each batch and never quit
    /// Entries (and the HTML list's links) relative to the written file's
    /// folder, or to the stream's; those that none reaches stay full paths.
    bool relative = false;
    /// Playlist entries as percent-encoded file URLs (the HTML list's links are URLs already).
    bool urls = false;
    /// The time the threshold (and `newest`) goes by.
    FileTime time = FileTime::Modified;
    /// Only this many entries, the newest first (entries of one time in path order).
    std::optional<std::size_t> newest;
    /// Endings taken as media besides the 33.
    ExtraEndings extra{};
    /// Where set, the playlist is an extended M3U: each file's tags are read
    /// by it, on the walker's threads for the files a search finds.
    TagReader read_tags{};
};

/// The three answers to "ファイルを追加しますか？".
enum class AddFilesAnswer {
    Yes,     ///< "はい": keep the candidates and wait for more paths
    No,      ///< "いいえ": write now
    Cancel,  ///< "キャンセル": throw the collection away
};

/// The session's states; see the table above.
enum class SessionState { Idle, Asking, Searching, Writing, Quitting, Ended };

/// Called once for a batch handed over: true when its paths were taken in
/// (searched, or told as missing), false when the program ended first.
using BatchSettled = std::function<void(bool taken)>;

class Session {
public:
    /// The view must outlive the session.
    Session(SessionView& view, SessionEnvironment environment);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// The startup: the threshold (`days` days before now), the desktop and
    /// the default file, the options dialog created hidden with the default
    /// file in its path field, then the settings. Problems with the settings
    /// are told.
    void start(SettingsUse settings, int days = 1000);
    /// The same, with choices that win over the settings for the whole run.
    void start(SettingsUse settings, int days, RunChoices choices);
    /// A window program's startup after its window is placed: the startup
    /// with the settings file created when missing, then the command line;
    /// then the resting caption, unless the program ended on the way (an
    /// automatic quit after the command line's output).
    void start_window(const std::vector<std::string>& args, const std::string& cwd);

    /// A command line (or one handed over by a later start): its arguments,
    /// relative ones taken from `cwd`. With no argument nothing happens.
    /// `settled` hears whether the paths were taken in.
    void take_command_line(const std::vector<std::string>& args, const std::string& cwd, BatchSettled settled = {});
    /// A drop: the dropped local paths in order. An empty drop takes nothing in.
    void take_drop(const std::vector<std::string>& paths);
    /// The user's answer to the question: at once while nothing runs; during a
    /// search or an output step it waits for it to end.
    void answer(AddFilesAnswer answer);
    /// The output step. Ignored while one runs or after end().
    void write_output();

    /// The options dialog's menu item, OK and browse button: the model acts,
    /// and what the user must know is told (a broken settings file, an empty
    /// path field, a record that could not be stored). Cancel and the tick
    /// boxes go to options() directly.
    void open_options();
    void accept_options();
    void browse_for_output();

    /// The program is ending: the running search stops at its next entry, an
    /// output step writes nothing more, waiting batches are dropped (and
    /// settled as not taken), and no further step runs.
    void end();
    bool ended() const { return ended_; }
    /// True while a batch or an output step runs.
    bool busy() const { return depth_ > 0; }
    /// The state the session is in now.
    SessionState session_state() const;

    ProgramState& state() { return state_; }            ///< the program state
    const ProgramState& state() const { return state_; }
    OptionsModel& options() { return options_; }        ///< the options dialog's model
    const SettingsFile& settings() const { return settings_; }  ///< the settings file
    const std::deque<std::string>& taken_paths() const { return taken_paths_; }  ///< newest first
    const CandidateList& candidates() const { return candidates_; }  ///< the sorted candidate list
    const std::string& current_folder() const { return current_folder_; }  ///< the path searched last
    std::int64_t threshold() const { return threshold_; }  ///< earliest last write taken, 100 ns ticks since 1601 UTC

    /// Replaces the file writer (tests: a full disk, a failing rename).
    void set_file_writer(FileWriter writer) { writer_ = std::move(writer); }
    /// Replaces the text encoding of the files (default: the system's).
    void set_encoding(const platform::Encoding& encoding) { encoding_ = &encoding; }

private:
    struct Batch {
        std::vector<std::string> paths;
        std::string cwd;
        BatchSettled settled;
    };
    struct WaitingAnswer {
        AddFilesAnswer answer;
        unsigned question;    // the question it answered
        unsigned collection;  // the collection it was about
    };
    using Waiting = std::variant<Batch, WaitingAnswer>;
    class Exclusive;
    class Search;
    void run(Batch batch);
    void run_batch(Batch& batch);
    void act_on(AddFilesAnswer answer);
    void ask();
    bool batches_waiting() const;
    static void settle(Batch& batch, bool taken);
    std::optional<Unsearched> take_in(const std::string& path);
    void end_batch();
    void forget_collection();
    void drain_waiting();
    /// A file of the output step is held by another program: told, the collection dropped.
    void tell_in_use(const std::string& path);
    void keep_after_failure(Notice notice);
    std::string desktop_folder() const;
    bool skips_question() const { return choices_.never_ask || state_.skip_add_question; }
    bool quits_after_output() const { return !choices_.never_ask && state_.quit_after_output; }
    OutputFormat format() const { return choices_.format.value_or(state_.format); }
    std::string output_path_now() const;
    std::vector<std::string> newest_entries() const;
    ListText extended_list_text(const std::vector<std::string>& entries, const std::vector<std::string>& lines);

    SessionView& view_;
    SessionEnvironment environment_;
    ProgramState state_;
    SettingsFile settings_;
    OptionsModel options_;
    std::int64_t threshold_ = 0;

    std::deque<std::string> taken_paths_;
    CandidateList candidates_;
    // The time of each file found, where a run asks for the newest.
    std::unordered_map<std::string, std::int64_t> found_times_;
    // The tags of each file found, where a run writes an extended playlist.
    std::unordered_map<std::string, FileTags> found_tags_;
    // Files passed over by their ending, per kCommonOtherMediaEndings row, since the collection began.
    std::array<std::size_t, kCommonOtherMediaEndings.size()> passed_over_{};
    std::string current_folder_;
    Search* running_search_ = nullptr;
    std::size_t folders_before_ = 0;
    std::vector<Unsearched> unreadable_;  // folders of the running batch that could not be read
    std::size_t skipped_paths_ = 0;       // since the collection began
    std::size_t unreadable_folders_ = 0;

    int depth_ = 0;
    bool writing_ = false;
    bool ended_ = false;
    bool quit_due_ = false;  // the automatic quit waits for the batches taken meanwhile
    bool write_due_ = false;  // a batch with the question skipped left its output to the batches waiting
    bool asking_ = false;    // the question is shown
    unsigned question_ = 0;  // counts the questions shown
    unsigned collection_ = 0;  // counts the collections ended
    std::deque<Waiting> waiting_;

    const platform::Encoding* encoding_;
    FileWriter writer_;
    RunChoices choices_;
};

}  // namespace korimba
