#include "core/session/Session.h"

#include "core/collection/CleanUp.h"
#include "core/collection/DateTime.h"
#include "core/collection/FolderWalker.h"
#include "core/collection/GivenPath.h"
#include "core/collection/MediaTypes.h"
#include "core/collection/NewestFirst.h"
#include "core/output/ExtendedM3u.h"
#include "core/output/ListEntry.h"
#include "core/output/OutputPath.h"
#include "core/output/PlaylistText.h"
#include "core/output/RelativePath.h"
#include "core/session/UserTexts.h"
#include "core/text/Characters.h"
#include "core/text/PathParts.h"
#include "platform/ErrorText.h"
#include "core/settings/SettingsPlace.h"
#include "platform/DesktopFolder.h"
#include "platform/Directory.h"
#include "platform/PathKind.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace korimba {

SessionEnvironment SessionEnvironment::system(platform::Clipboard& clipboard) {
    SessionEnvironment environment;
    environment.settings_path = korimba::settings_path();
    environment.desktop_folder = [] { return platform::desktop_folder(); };
    environment.now = [] { return platform::now_local(); };
    environment.clipboard = &clipboard;
    return environment;
}

// Marks work that batches arriving meanwhile must wait for. Unless it is a
// batch (whose caller takes the waiting ones in after it), the last one to end
// takes the waiting batches in.
class Session::Exclusive {
public:
    enum class Then { TakeWaiting, LeaveWaiting };
    explicit Exclusive(Session& session, Then then = Then::TakeWaiting) : session_(session), then_(then) {
        ++session_.depth_;
    }
    ~Exclusive() {
        --session_.depth_;
        if (then_ == Then::TakeWaiting) session_.drain_waiting();
    }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    Session& session_;
    Then then_;
};

// One folder searched on a thread of its own; the walker's own workers join
// in there. Found paths wait in the walker until the view's thread collects them.
class Session::Search final : public RunningSearch {
public:
    Search(Session& session, std::string root)
        : session_(session),
          walker_(FolderWalker::Settings{session.threshold_, 0, session.choices_.time,
                                         session.choices_.newest.has_value(), session.choices_.extra,
                                         session.choices_.read_tags}),
          root_(std::move(root)) {
        thread_ = std::thread([this] {
            const bool opened = walker_.walk(root_);
            std::lock_guard lock(mutex_);
            opened_ = opened;
            finished_ = true;
            finished_signal_.notify_all();
            if (wake_) wake_();  // under the lock: on_end() waits for it to return
        });
    }
    ~Search() override {
        walker_.stop();
        thread_.join();
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    bool wait_for(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        return finished_signal_.wait_for(lock, timeout, [this] { return finished_; });
    }
    SearchProgress collect() override {
        const bool times = session_.choices_.newest.has_value();
        const bool tags = static_cast<bool>(session_.choices_.read_tags);
        if (times || tags) {
            walker_.take_found(batch_, times ? &times_ : nullptr, tags ? &tags_ : nullptr);
            for (std::size_t i = 0; i < batch_.size(); ++i) {
                if (times) session_.found_times_[batch_[i]] = times_[i];
                if (tags) session_.found_tags_[batch_[i]] = std::move(tags_[i]);
            }
            times_.clear();
            tags_.clear();
        } else {
            walker_.take_found(batch_);
        }
        for (auto& path : batch_) session_.candidates_.insert(std::move(path));
        batch_.clear();
        return {session_.folders_before_ + walker_.progress().folders, session_.candidates_.size()};
    }
    void on_end(std::function<void()> wake) override {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
        if (finished_ && wake_) {
            auto once = std::move(wake_);
            wake_ = nullptr;
            once();
        }
    }
    void stop() { walker_.stop(); }

    /// Whether the root could be opened, and why not; waits for the end first.
    bool opened() {
        std::unique_lock lock(mutex_);
        finished_signal_.wait(lock, [this] { return finished_; });
        return opened_;
    }
    int root_error() const { return walker_.root_error(); }
    std::size_t folders() const { return walker_.progress().folders; }
    std::array<std::size_t, kCommonOtherMediaEndings.size()> passed_over() const { return walker_.passed_over(); }
    std::vector<FolderError> take_errors() { return walker_.take_errors(); }

private:
    Session& session_;
    FolderWalker walker_;
    const std::string root_;
    std::vector<std::string> batch_;
    std::vector<std::int64_t> times_;
    std::vector<FileTags> tags_;
    std::mutex mutex_;
    std::condition_variable finished_signal_;
    std::function<void()> wake_;
    bool finished_ = false;
    bool opened_ = false;
    std::thread thread_;
};

Session::Session(SessionView& view, SessionEnvironment environment)
    : view_(view),
      environment_(std::move(environment)),
      settings_(environment_.settings_path),
      options_(state_, settings_, [this] { return desktop_folder(); }),
      encoding_(&platform::Encoding::system()),
      writer_(atomic_file_writer()) {}

Session::~Session() = default;

std::string Session::desktop_folder() const {
    // The lookup's answer is read as from a fixed-size buffer.
    return until_nul(environment_.desktop_folder ? environment_.desktop_folder() : std::string());
}

void Session::start(SettingsUse use, int days, RunChoices choices) {
    choices_ = std::move(choices);
    start(use, days);
}

void Session::start_window(const std::vector<std::string>& args, const std::string& cwd) {
    start(SettingsUse::CreateIfMissing);
    if (ended_) return;
    take_command_line(args, cwd);
    if (ended_) return;
    view_.show_caption(kCaptionIdle);
}

void Session::start(SettingsUse use, int days) {
    threshold_ = threshold_before(environment_.now ? environment_.now() : platform::now_local(), days);
    state_.desktop_path = desktop_folder();
    state_.default_file = default_file_in(state_.desktop_path);
    // The options dialog's first touch: created hidden, with its load reaction.
    options_.set_path_text(state_.default_file);

    std::vector<SettingsProblem> problems;
    bool readable = true;
    if (use == SettingsUse::CreateIfMissing && !settings_.exists()) {
        problems = settings_.create_settings(state_);
        readable = problems.empty();
    }
    if (use != SettingsUse::ReadIfPresent || settings_.exists()) {
        SettingsRead read = settings_.read_settings(state_);
        for (auto& p : read.problems) {
            // A file that could not be created cannot be read either; once is enough to say so.
            if (!readable && p.kind == SettingsProblem::Kind::CannotRead) continue;
            problems.push_back(std::move(p));
        }
        options_.apply(read.record);
    }
    if (!problems.empty()) {
        Notice notice(Notice::Kind::SettingsProblems);
        notice.problems = std::move(problems);
        view_.tell(notice);
    }
}

// The path the output step writes: the run's own choice, else the program state's.
std::string Session::output_path_now() const {
    if (choices_.output_stream) return choices_.output_stream->name;
    if (choices_.output_path) return *choices_.output_path;
    return output_path(state_);
}

void Session::take_command_line(const std::vector<std::string>& args, const std::string& cwd,
                                BatchSettled settled) {
    run(Batch{args, cwd, std::move(settled)});
}

void Session::take_drop(const std::vector<std::string>& paths) { run(Batch{paths, {}, {}}); }

void Session::settle(Batch& batch, bool taken) {
    if (!batch.settled) return;
    auto once = std::move(batch.settled);
    batch.settled = nullptr;
    once(taken);
}

bool Session::batches_waiting() const {
    for (const auto& w : waiting_)
        if (std::holds_alternative<Batch>(w)) return true;
    return false;
}

void Session::run(Batch batch) {
    if (ended_) {
        settle(batch, false);
        return;
    }
    if (busy()) {
        waiting_.push_back(std::move(batch));
        return;
    }
    run_batch(batch);
    drain_waiting();
}

void Session::drain_waiting() {
    while (!busy() && !ended_ && !waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (auto* batch = std::get_if<Batch>(&next)) {
            run_batch(*batch);
        } else {
            const auto& late = std::get<WaitingAnswer>(next);
            // A question closed meanwhile was answered by the step it waited for.
            if (!asking_ || late.question != question_) continue;
            if (late.collection == collection_) {
                act_on(late.answer);
            } else {
                // What it was asked about has been written: a second いいえ would
                // write an empty list over it.
                asking_ = false;
                view_.close_add_files();
            }
        }
    }
    if (write_due_ && !busy() && !ended_ && !batches_waiting()) {
        // The batches that waited have joined the collection: one output for all.
        write_output();
        return;  // the step's own end took in what came meanwhile
    }
    if (quit_due_ && !busy() && !ended_ && waiting_.empty()) {
        quit_due_ = false;
        // A batch that asked leaves the rest to the user's answer.
        if (!asking_) view_.quit();
    }
}

void Session::run_batch(Batch& batch) {
    if (batch.paths.empty()) {
        settle(batch, true);
        return;
    }
    // Batches arriving meanwhile wait; run() and drain_waiting() take them in after this one.
    const Exclusive running(*this, Exclusive::Then::LeaveWaiting);
    folders_before_ = 0;
    unreadable_.clear();

    // Every path is looked up before any is searched: a batch of which none
    // exists must not even show the search.
    std::vector<Unsearched> unsearched;
    std::vector<std::string> resolved;
    std::unordered_set<std::string> named;  // one folder named twice is searched once
    for (const auto& given : batch.paths) {
        if (given.find('\0') != std::string::npos) {
            // The system would take the name for the text before the NUL.
            Unsearched skipped;
            skipped.path = given;
            skipped.given = true;
            skipped.why = Unsearched::Why::HoldsNul;
            unsearched.push_back(std::move(skipped));
            resolved.emplace_back();
            continue;
        }
        GivenPath found = resolve_given_path(given, batch.cwd);
        if (!found.path.empty() && !named.insert(found.path).second) {
            resolved.emplace_back();
            continue;
        }
        if (found.path.empty()) {
            Unsearched skipped;
            skipped.path = given;
            skipped.given = true;
            skipped.swallowed_quote = kNativePathStyle == PathStyle::Windows && given.find('"') != std::string::npos;
            if (found.error != ENOENT && found.error != ENOTDIR) {
                skipped.why = Unsearched::Why::Unreadable;
                skipped.error = found.error;
                skipped.reason = platform::error_text(found.error, found.system_code);
            }
            unsearched.push_back(std::move(skipped));
        }
        resolved.push_back(std::move(found.path));
    }

    std::size_t searched = 0;
    const bool any_found = unsearched.size() < batch.paths.size();
    if (any_found) {
        view_.show_caption(kCaptionSearching);
        view_.show_status(StatusDisplay::Searching);
        for (std::size_t i = 0; i < resolved.size() && !ended_; ++i) {
            if (resolved[i].empty()) continue;
            if (auto skipped = take_in(resolved[i])) {
                skipped->path = batch.paths[i];
                unsearched.push_back(std::move(*skipped));
            } else {
                ++searched;
            }
        }
    }
    if (ended_) {
        settle(batch, false);
        return;
    }
    // Told before any message box: a later start waits for this answer.
    settle(batch, true);

    if (searched == 0) {
        // An empty list would replace the user's file; the collection stays as it was.
        if (any_found) {
            view_.show_status(StatusDisplay::Resting);
            view_.show_caption(kCaptionIdle);
        }
        Notice nothing(Notice::Kind::NothingToSearch);
        nothing.unsearched = std::move(unsearched);
        view_.tell(nothing);
        return;
    }
    skipped_paths_ += unsearched.size();
    unreadable_folders_ += unreadable_.size();
    if (!unsearched.empty() || !unreadable_.empty()) {
        Notice some(Notice::Kind::SomeUnsearched);
        some.unsearched = std::move(unsearched);
        for (auto& u : unreadable_) some.unsearched.push_back(std::move(u));
        unreadable_.clear();
        view_.tell(some);
    }
    end_batch();
}

std::optional<Unsearched> Session::take_in(const std::string& path) {
    Unsearched skipped;
    skipped.given = true;
    const platform::PathStatus status = platform::path_status(path);
    if (status.kind == platform::PathKind::None) {
        const int error = status.error;
        if (error != ENOENT && error != ENOTDIR) {
            skipped.why = Unsearched::Why::Unreadable;
            skipped.error = error;
            skipped.reason = platform::error_text(error, status.system_code);
        }
        return skipped;
    }
    if (status.kind == platform::PathKind::Other) {
        // A player would block on it.
        skipped.why = Unsearched::Why::NoFolder;
        return skipped;
    }

    if (status.kind == platform::PathKind::Folder) {
        Search search(*this, path);
        running_search_ = &search;
        view_.wait_for_search(search);
        running_search_ = nullptr;
        const bool opened = search.opened();
        search.collect();
        folders_before_ += search.folders();
        const auto passed = search.passed_over();
        for (std::size_t i = 0; i < passed.size(); ++i) passed_over_[i] += passed[i];
        if (!opened) {
            const int error = search.root_error();
            skipped.why = error == ENOENT || error == ENOTDIR ? Unsearched::Why::Missing : Unsearched::Why::Unreadable;
            skipped.error = error;
            skipped.reason = platform::error_text(error);
            return skipped;
        }
        for (auto& e : search.take_errors()) {
            Unsearched unreadable;
            unreadable.path = std::move(e.path);
            unreadable.why = e.cycle ? Unsearched::Why::Cycle : Unsearched::Why::Unreadable;
            unreadable.error = e.error;
            unreadable.reason = platform::error_text(e.error, e.system_code);
            unreadable_.push_back(std::move(unreadable));
        }
    }

    taken_paths_.push_front(path);
    current_folder_ = path;
    candidates_.insert(path);
    return std::nullopt;
}

SessionState Session::session_state() const {
    if (ended_) return SessionState::Ended;
    if (writing_) return SessionState::Writing;
    if (busy()) return SessionState::Searching;
    if (quit_due_) return SessionState::Quitting;
    if (asking_) return SessionState::Asking;
    return SessionState::Idle;
}

void Session::end_batch() {
    clean_up(candidates_, &choices_.extra);
    if (skips_question()) {
        // A batch dropped during this one joins it and writes for both.
        if (batches_waiting())
            write_due_ = true;
        else
            write_output();
    } else {
        view_.show_status(StatusDisplay::Resting);
        ask();
    }
    if (!ended_) view_.show_caption(kCaptionIdle);
}

void Session::ask() {
    if (!asking_) {
        asking_ = true;
        ++question_;
    }
    // The user decides now what happens next.
    quit_due_ = false;
    view_.ask_add_files();
}

void Session::answer(AddFilesAnswer answer) {
    if (ended_) return;
    if (busy()) {
        // During a search the answer would split the batch between two lists;
        // during an output step a キャンセル would empty the list being written.
        waiting_.push_back(WaitingAnswer{answer, question_, collection_});
        return;
    }
    act_on(answer);
}

void Session::act_on(AddFilesAnswer answer) {
    switch (answer) {
        case AddFilesAnswer::Yes:
            taken_paths_.clear();
            asking_ = false;
            view_.close_add_files();
            break;
        case AddFilesAnswer::Cancel:
            forget_collection();
            asking_ = false;
            view_.close_add_files();
            break;
        case AddFilesAnswer::No: {
            // Batches that arrive meanwhile wait until the question has closed,
            // so that their question is a new one.
            Exclusive exclusive(*this);
            write_output();
            asking_ = false;
            view_.close_add_files();
            break;
        }
    }
}

void Session::write_output() {
    // A second request during the step's let_events_run (a second "いいえ")
    // asks for the collection that the running step is writing; running it
    // afterwards would write the emptied list over the file just written.
    if (writing_ || ended_) return;
    Exclusive exclusive(*this);
    writing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done_writing{writing_};

    view_.show_status(StatusDisplay::Writing);
    view_.let_events_run({});
    if (ended_) return;
    write_due_ = false;

    // From here to the write's end no event runs: the target, the format and
    // the in-use answer are taken together and hold for the whole write.
    // A run's own output path leaves the options dialog alone.
    if (!choices_.output_stream && !choices_.output_path) options_.settle_path_field();
    const bool to_stream = choices_.output_stream.has_value();
    const std::string path = output_path_now();
    const OutputFormat format = this->format();
    // The file this step writes: held by another program, replacing it would
    // pull it from under that program (the UTF-8 playlist beside is checked
    // as it is written).
    const std::string written_first =
        format == OutputFormat::Playlist || path.empty() || platform::names_stream(path) ? path : html_path(path);
    if (!to_stream && is_in_use(written_first)) {
        tell_in_use(written_first);
        return;
    }
    if (path.empty()) {
        keep_after_failure(Notice(Notice::Kind::NoOutputPath));
        return;
    }

    // A pipe or a terminal named as the output is the output, whatever its name's ending.
    const bool named_stream = to_stream || platform::names_stream(path);
    const std::string target_path = named_stream || format == OutputFormat::Playlist ? path : html_path(path);
    // Batches wait while the step runs, so every entry present now was there
    // before the events ran: all of them are written.
    const EntryForm form{choices_.relative, choices_.urls};
    const std::vector<std::string> newest = choices_.newest ? newest_entries() : std::vector<std::string>();
    const std::vector<std::string>& entries = choices_.newest ? newest : candidates_.entries();
    const std::string base = !form.relative || path.empty() ? std::string()
                             : to_stream                    ? choices_.output_stream->folder
                                                            : folder_part(normalised_path(target_path));
    // The playlist's lines, when they are not the full paths themselves (with
    // no base, relative entries stay full paths).
    std::vector<std::string> lines;
    if (!form.full_path()) lines = list_entries(entries, base, form);
    ListText staged = format == OutputFormat::Playlist && choices_.read_tags
                          ? extended_list_text(entries, form.full_path() ? entries : lines)
                          : list_text(form.full_path() ? entries : lines);
    // The file is written from the list text itself: a clipboard that cannot
    // be used changes nothing about the output.
    platform::Clipboard& clipboard = *environment_.clipboard;
    clipboard.clear();
    clipboard.set_text(staged.text);

    const WriteTarget target{*encoding_, to_stream ? choices_.output_stream->writer : writer_, !to_stream};
    WriteOutcome outcome;
    if (format == OutputFormat::Playlist) {
        outcome = write_playlist(target_path, std::move(staged), target);
        if (outcome.ok()) clipboard.clear();
    } else {
        std::string().swap(staged.text);  // the page is made from the entries
        std::vector<std::string>().swap(lines);
        const std::vector<std::string> links =
            form.relative && !path.empty() ? relative_paths(entries, base) : std::vector<std::string>();
        outcome = write_html_list(target_path, entries, target, links);
    }
    if (outcome.in_use) {
        tell_in_use(outcome.path);
        return;
    }
    if (!outcome.ok()) {
        Notice failure(Notice::Kind::WriteFailed);
        failure.path = outcome.path;
        failure.error = outcome.result.error;
        failure.reason = outcome.result.reason;
        failure.read_only = outcome.result.read_only;
        failure.planted = outcome.result.planted;
        failure.beside = std::move(outcome.beside);  // written before the playlist failed
        keep_after_failure(std::move(failure));
        return;
    }

    view_.show_caption(kCaptionIdle);
    view_.show_status(StatusDisplay::Written);
    std::vector<std::pair<std::string, std::size_t>> passed_over;
    for (std::size_t i = 0; i < passed_over_.size(); ++i)
        if (passed_over_[i] > 0) passed_over.emplace_back(kCommonOtherMediaEndings[i], passed_over_[i]);
    // The most first; of as many, in the table's order.
    std::stable_sort(passed_over.begin(), passed_over.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Notice written(Notice::Kind::Written);
    written.skipped_paths = skipped_paths_;
    written.unreadable_folders = unreadable_folders_;
    forget_collection();
    written.path = outcome.path;
    written.format = format;
    written.written = outcome.written;
    written.left_out = outcome.left_out;
    written.unheld = outcome.unheld;
    written.first_unheld = std::move(outcome.first_unheld);
    written.beside = std::move(outcome.beside);
    written.passed_over = std::move(passed_over);
    if (quits_after_output()) {
        // Quitting without a word would hide that entries were left out.
        if (written.left_out > 0 || written.unheld > 0) view_.tell(written);
        if (batches_waiting()) {
            // Paths dropped or handed over meanwhile are written before the quit.
            quit_due_ = true;
            view_.show_status(StatusDisplay::Resting);
            return;
        }
        quit_due_ = false;
        view_.quit();
        return;
    }
    view_.tell(written);
    view_.show_status(StatusDisplay::Resting);
}

ListText Session::extended_list_text(const std::vector<std::string>& entries, const std::vector<std::string>& lines) {
    return korimba::extended_list_text(
        lines,
        [&](std::size_t i) {
            const auto known = found_tags_.find(entries[i]);
            // A file named itself was not walked: read now.
            return extinf_line(known != found_tags_.end() ? known->second : choices_.read_tags(entries[i]), entries[i]);
        },
        platform::usable_cpu_count());
}

std::vector<std::string> Session::newest_entries() const {
    const std::vector<std::string>& entries = candidates_.entries();
    std::vector<std::int64_t> times;
    times.reserve(entries.size());
    for (const std::string& entry : entries) {
        if (const auto known = found_times_.find(entry); known != found_times_.end()) {
            times.push_back(known->second);
            continue;
        }
        // A file named itself was never walked; an entry that is gone (or a
        // folder's root kept by the clean-up) goes last.
        const auto info = choices_.time == FileTime::Added ? platform::Folder::stat_path_born(entry)
                                                            : platform::Folder::stat_path(entry);
        times.push_back(!info ? INT64_MIN : choices_.time == FileTime::Added ? info->added_ticks : info->write_ticks);
    }
    return newest_first(entries, times, *choices_.newest);
}

void Session::open_options() {
    if (ended_) return;
    std::vector<SettingsProblem> problems = options_.open();
    if (problems.empty()) return;
    Notice notice(Notice::Kind::SettingsProblems);
    notice.problems = std::move(problems);
    view_.tell(notice);
}

void Session::accept_options() {
    OptionsModel::Acceptance acceptance = options_.accept();
    using Outcome = OptionsModel::Acceptance::Outcome;
    if (acceptance.outcome == Outcome::Stored) return;
    Notice notice(acceptance.outcome == Outcome::NeedsPath ? Notice::Kind::OptionsNeedPath
                                                           : Notice::Kind::SettingsNotStored);
    notice.problems = std::move(acceptance.problems);
    view_.tell(notice);
}

void Session::browse_for_output() { options_.finish_browse(view_.choose_file(options_.begin_browse())); }

void Session::forget_collection() {
    ++collection_;
    write_due_ = false;
    taken_paths_.clear();
    if (environment_.let_go)
        environment_.let_go(SpentCollection{std::move(candidates_), std::move(found_times_), std::move(found_tags_)});
    candidates_.clear();
    found_times_.clear();
    found_tags_.clear();
    passed_over_ = {};
    skipped_paths_ = 0;
    unreadable_folders_ = 0;
}

void Session::tell_in_use(const std::string& path) {
    Notice notice(Notice::Kind::InUse);
    notice.path = path;
    view_.tell(notice);
    forget_collection();
    view_.show_status(StatusDisplay::Resting);
}

void Session::keep_after_failure(Notice notice) {
    quit_due_ = false;  // the collection is kept for the user
    view_.show_status(StatusDisplay::Resting);
    view_.show_caption(kCaptionIdle);
    view_.tell(notice);
}

void Session::end() {
    ended_ = true;
    std::deque<Waiting> dropped;
    dropped.swap(waiting_);
    for (auto& w : dropped)
        if (auto* batch = std::get_if<Batch>(&w)) settle(*batch, false);
    if (running_search_ != nullptr) running_search_->stop();
}

}  // namespace korimba
