#pragma once
// The intake pipeline: takes in the paths handed over (dropped, or given on
// the command line), searches each with a fresh finder for the media files of
// its tree, gathers them with the path itself in the candidate list, and ends
// each batch with the clean-up and then the confirmation or the output.
//
// Batches never interleave. A batch that arrives while another runs (a drop
// during a search's yield, or during the output step) waits in a queue and is
// taken in after the running work has ended, with its own intake end, just as
// on an idle window.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/collection/CandidateList.h"
#include "core/collection/ClsFindFile.h"
#include "core/collection/DateTime.h"
#include "core/ProgramState.h"

namespace korimba {

inline constexpr const char* kCaptionIdle = "m3u 作るぞ";
inline constexpr const char* kCaptionSearching = "検索中";

/// The main window's share of the collection.
struct Collection {
    std::deque<std::string> List1;  ///< the paths taken in, newest first
    CandidateList List2;            ///< the sorted candidate list
    std::string Text2;              ///< the folder being searched
    std::string Text3;              ///< the date threshold as text
    std::shared_ptr<ClsFindFile> FindFile = std::make_shared<ClsFindFile>();
};

/// What the intake asks of the window it runs in. The app implements it with
/// its widgets; the command-line front end and the tests with stand-ins.
class IntakeHost {
public:
    virtual ~IntakeHost() = default;
    virtual void set_caption(const std::string& caption) = 0;
    virtual void set_timer_enabled(bool enabled) = 0;            ///< Timer1
    virtual void hide_status_frame() = 0;                         ///< Frame2
    virtual void set_status_text(const std::string& text) = 0;   ///< Label3
    virtual void kakunin() = 0;    ///< shows the add-files confirmation; does not wait
    virtual void save_pass() = 0;  ///< the output step
    virtual void yield() = 0;      ///< runs waiting events; called after every listed entry
};

/// The text form of the date threshold: `days` days before `now`, same time of day.
std::string threshold_text(const CivilTime& now, int days = 1000);

/// The long form of a path: upper-cased, then looked up on disk ignoring case;
/// the empty text when it does not exist. A relative path is looked up in
/// `base` (the current folder when empty) and stays relative.
std::string get_long_name(const std::string& t, const std::string& base = {});

class Intake {
public:
    Intake(Collection& collection, const ProgramState& state, IntakeHost& host);

    /// A drop: the dropped paths in order, or nothing when the data carries
    /// no list of files. Always ends with the intake end.
    void drop(const std::optional<std::vector<std::string>>& files);

    /// The command line: each argument is looked up (get_long_name) and taken
    /// in; a relative one is looked up in `cwd` and then joined to it, so the
    /// lists hold full paths. Arguments that do not exist
    /// are skipped and given back. With at least one argument, the intake end.
    std::vector<std::string> command_line(const std::vector<std::string>& args, const std::string& cwd);

    /// Runs `work` (an output step, say) so that batches arriving meanwhile
    /// wait until it has ended.
    void run_exclusive(const std::function<void()>& work);

    /// Takes in one path: top of List1, Text2, a fresh finder, one walk with
    /// the 33 patterns, then the path itself into the candidate list.
    void take_in(const std::string& p);

    /// The clean-up, then the output (no_add_chk_flg) or the confirmation.
    void intake_end();

    /// The Find handler of the finder in FindFile.
    void FindFile_Find(const std::string& FindFileName);

    /// True while a batch or an exclusive step runs.
    bool busy() const { return depth_ > 0; }

    /// The program is ending: stops the running search, drops waiting batches
    /// and runs no further step.
    void abort();
    bool aborted() const { return aborted_; }

private:
    struct Batch {
        bool command_line = false;
        std::optional<std::vector<std::string>> files;
        std::string cwd;
    };
    void run_batch(const Batch& batch, std::vector<std::string>* missing);
    void drain_waiting();

    Collection& collection_;
    const ProgramState& state_;
    IntakeHost& host_;
    int depth_ = 0;
    bool aborted_ = false;
    std::deque<Batch> waiting_;
    std::vector<std::string> patterns_;
};

}  // namespace korimba
