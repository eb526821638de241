#include "cli/CliRun.h"

#include <ostream>

#include "cli/Progress.h"
#include "core/session/Session.h"
#include "core/text/TextHelpers.h"
#include "platform/DiscardingClipboard.h"
#include "platform/LocalTime.h"

namespace korimba::cli {
namespace {

std::string quoted(const std::string& text) { return "'" + printable(text) + "'"; }

std::string describe(const SettingsProblem& p) {
    using Kind = SettingsProblem::Kind;
    switch (p.kind) {
        case Kind::CannotRead: return "cannot read the settings " + quoted(p.path) + ": " + p.reason + "; using the defaults.";
        case Kind::Missing: return "the settings " + quoted(p.path) + " end before '" + p.field + "'; using its default.";
        case Kind::NotInteger:
            return "the settings " + quoted(p.path) + " hold " + quoted(p.text) + " for '" + p.field +
                   "', which is no whole number; using its default.";
        case Kind::BadPath: return "the settings " + quoted(p.path) + " hold a path that cannot be used.";
        case Kind::CannotCreate:
        case Kind::CannotWrite: return "cannot write the settings " + quoted(p.path) + ": " + p.reason + ".";
    }
    return "a problem with the settings " + quoted(p.path) + ".";
}

// The session's view without windows: no caption and no status display, the
// progress of a search on stderr, each notice as a line on stdout or stderr,
// and the outcome kept for the exit status.
class CliView final : public SessionView {
public:
    CliView(Progress& progress, std::ostream& out, std::ostream& err)
        : progress_(progress), out_(out), err_(err) {}

    void show_caption(const std::string&) override {}
    void show_status(StatusDisplay status) override {
        if (status == StatusDisplay::Writing) progress_.finish();
    }
    void ask_add_files() override {}  // never reached: the run never asks
    void close_add_files() override {}
    std::optional<std::string> choose_file(const SaveFileRequest&) override { return std::nullopt; }
    void quit() override {}
    void let_events_run(const SearchProgress& progress) override { progress_.tick(progress.folders, progress.found); }

    void tell(const Notice& notice) override {
        progress_.finish();
        using Kind = Notice::Kind;
        switch (notice.kind) {
            case Kind::Written:
                written_ = true;
                out_ << notice.path << '\n';
                if (notice.left_out > 0)
                    err_ << "korimba-cli: warning: " << notice.left_out
                         << (notice.left_out == 1 ? " entry was" : " entries were")
                         << " left out: a name with a line break cannot be a playlist line.\n";
                break;
            case Kind::InUse:
                err_ << "korimba-cli: error: " << quoted(notice.path)
                     << " is in use: another program holds a lock on it. Nothing was written; close that program "
                        "and run again.\n";
                break;
            case Kind::NoOutputPath:
            case Kind::OptionsNeedPath:
                err_ << "korimba-cli: error: no output file is set. Give one with '-o FILE'.\n";
                break;
            case Kind::WriteFailed:
                err_ << "korimba-cli: error: cannot write " << quoted(notice.path) << ": " << notice.reason
                     << ". The old file, if any, is unchanged.\n";
                break;
            case Kind::PathsMissing:
                some_missing_ = true;
                for (const auto& path : notice.paths)
                    err_ << "korimba-cli: warning: " << quoted(path) << " does not exist; skipped.\n";
                break;
            case Kind::NothingToSearch:
                for (const auto& path : notice.paths)
                    err_ << "korimba-cli: error: " << quoted(path) << " does not exist.\n";
                err_ << "korimba-cli: error: none of the PATHs exists; nothing was written.\n";
                break;
            case Kind::SettingsProblems:
            case Kind::SettingsNotStored:
                for (const auto& problem : notice.problems)
                    err_ << "korimba-cli: warning: " << describe(problem) << '\n';
                break;
        }
    }

    bool written() const { return written_; }
    bool some_missing() const { return some_missing_; }

private:
    Progress& progress_;
    std::ostream& out_;
    std::ostream& err_;
    bool written_ = false;
    bool some_missing_ = false;
};

}  // namespace

std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

ExitCode run_cli(const CliOptions& options, const CliEnvironment& environment, std::ostream& out,
                 std::ostream& err) {
    Progress progress(environment.progress);
    CliView view(progress, out, err);
    platform::DiscardingClipboard clipboard;  // nobody reads it back: no second copy of the list

    SessionEnvironment session_environment;
    session_environment.settings_path =
        options.settings ? joined_to_folder(environment.working_folder, *options.settings) : environment.settings_path;
    session_environment.desktop_folder = [desktop = environment.desktop_folder] { return desktop; };
    session_environment.now = [] { return platform::now_local(); };
    session_environment.clipboard = &clipboard;
    Session session(view, std::move(session_environment));

    // The settings are read, never written: a missing file means the defaults.
    session.start(options.settings ? SettingsUse::Read : SettingsUse::ReadIfPresent, options.days);
    ProgramState& state = session.state();
    if (options.output) {
        state.use_save_path = true;
        state.browsed = false;
        state.save_path = joined_to_folder(environment.working_folder, *options.output);
    }
    if (options.html) state.format = *options.html ? OutputFormat::HtmlList : OutputFormat::Playlist;
    state.skip_add_question = true;  // never ask
    state.quit_after_output = false;

    session.take_command_line(options.paths, environment.working_folder);
    progress.finish();

    if (!view.written()) return ExitCode::NotWritten;
    return view.some_missing() ? ExitCode::WrittenSomeMissing : ExitCode::Written;
}

}  // namespace korimba::cli
