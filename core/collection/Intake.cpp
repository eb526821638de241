/*
 * Turns handed-over paths into entries of the candidate list, one batch at a time. drop and
 * command_line each build a Batch, then either queue it while depth_ is above zero or run it and
 * empty the queue. Each path goes through take_in, whose finder reports into List2 and yields to
 * the host, so calls can arrive here in the middle of a search. That is why aborted_ is tested
 * again between paths and before the closing steps.
 */
#include "core/collection/Intake.h"

#include "core/collection/CleanUp.h"
#include "core/collection/MediaTypes.h"
#include "core/text/Text.h"
#include "platform/LongPath.h"

namespace korimba {

std::string threshold_text(const CivilTime& now, int days) { return format_date_time(add_days(now, -days)); }

std::string get_long_name(const std::string& t, const std::string& base) {
    return platform::find_long_path(to_ascii_upper(t), base);
}

// Keeps references to all three arguments, so they must outlive the Intake; the patterns are built
// once and reused for each search.
Intake::Intake(Collection& collection, const ProgramState& state, IntakeHost& host)
    : collection_(collection), state_(state), host_(host), patterns_(search_patterns()) {}

void Intake::drop(const std::optional<std::vector<std::string>>& files) {
    Batch batch;
    batch.files = files;
    if (busy()) {
        waiting_.push_back(std::move(batch));
        return;
    }
    run_batch(batch, nullptr);
    drain_waiting();
}

std::vector<std::string> Intake::command_line(const std::vector<std::string>& args, const std::string& cwd) {
    Batch batch;
    batch.command_line = true;
    batch.files = args;
    batch.cwd = cwd;
    std::vector<std::string> missing;
    // A queued batch returns an empty list at once, and drain_waiting later runs it with nowhere
    // to report missing arguments, so an empty result does not prove that all were found.
    if (busy()) {
        waiting_.push_back(std::move(batch));
        return missing;
    }
    run_batch(batch, &missing);
    drain_waiting();
    return missing;
}

void Intake::run_exclusive(const std::function<void()>& work) {
    // A counter rather than a flag, so that this can nest: called inside a batch, depth_ goes from
    // 1 to 2 and back to 1, and drain_waiting then starts nothing.
    ++depth_;
    work();
    --depth_;
    drain_waiting();
}

void Intake::drain_waiting() {
    while (!busy() && !aborted_ && !waiting_.empty()) {
        // Taken off the queue before it runs, because a yield during the run may append to
        // waiting_ or, through abort, clear it.
        Batch next = std::move(waiting_.front());
        waiting_.pop_front();
        run_batch(next, nullptr);
    }
}

void Intake::run_batch(const Batch& batch, std::vector<std::string>* missing) {
    ++depth_;
    if (batch.command_line) {
        for (const auto& piece : *batch.files) {
            if (aborted_) break;
            host_.set_caption(kCaptionSearching);
            host_.set_timer_enabled(true);
            std::string long_name = get_long_name(piece, batch.cwd);
            if (long_name.empty()) {
                // Searching the empty path would walk the whole file system.
                if (missing) missing->push_back(piece);
                continue;
            }
            // With cwd "/home", "Music" becomes "/home/Music"; with cwd "/" no second separator is
            // added.
            if (long_name.front() != '/' && !batch.cwd.empty())
                long_name = (batch.cwd.back() == '/' ? batch.cwd : batch.cwd + '/') + long_name;
            take_in(long_name);
        }
        if (!batch.files->empty() && !aborted_) intake_end();
    } else {
        if (batch.files) {
            host_.set_caption(kCaptionSearching);
            host_.set_timer_enabled(true);
            for (const auto& path : *batch.files) {
                if (aborted_) break;
                take_in(path);
            }
        }
        if (!aborted_) intake_end();
    }
    --depth_;
}

void Intake::take_in(const std::string& p) {
    collection_.List1.push_front(p);
    collection_.Text2 = collection_.List1.front();

    auto finder = std::make_shared<ClsFindFile>();
    // A raw pointer, since a shared one captured in the finder's own handler would keep the finder
    // alive forever.
    ClsFindFile* const self = finder.get();
    // Only the instance that FindFile holds at the moment of a report delivers it.
    finder->Find = [this, self](const std::string& path) {
        if (collection_.FindFile.get() == self) FindFile_Find(path);
    };
    finder->Yield = [this] { host_.yield(); };
    collection_.FindFile = finder;

    // The running search keeps its own reference: a handler that runs during a
    // yield may replace FindFile.
    finder->Patterns(patterns_);
    // Text that does not parse sets no date on the finder; the search still runs.
    if (const auto threshold = parse_date_time(collection_.Text3)) finder->Date_Time(to_date_time(*threshold));
    finder->SearchFiles(collection_.Text2);

    collection_.List2.insert(p);
}

void Intake::intake_end() {
    chk_file(collection_.List2);
    if (state_.no_add_chk_flg != 0) {
        host_.save_pass();
    } else {
        host_.set_timer_enabled(false);
        host_.hide_status_frame();
        host_.set_status_text("");
        host_.kakunin();
    }
    if (!aborted_) host_.set_caption(kCaptionIdle);
}

void Intake::FindFile_Find(const std::string& FindFileName) { collection_.List2.insert(FindFileName); }

void Intake::abort() {
    aborted_ = true;
    waiting_.clear();
    if (collection_.FindFile) collection_.FindFile->StopSerch();
}

}  // namespace korimba
