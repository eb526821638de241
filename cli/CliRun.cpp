#include "cli/CliRun.h"

#include <algorithm>
#include <ostream>

#include "cli/Progress.h"
#include "core/collection/Intake.h"
#include "core/output/Output.h"
#include "core/output/OutputPath.h"
#include "core/settings/OptionsDialog.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsSteps.h"
#include "platform/DiscardingClipboard.h"
#include "platform/LocalTime.h"

namespace korimba::cli {
namespace {

std::string absolute(const std::string& path, const std::string& folder) {
    if (path.empty() || path.front() == '/' || folder.empty()) return path;
    return (folder.back() == '/' ? folder : folder + "/") + path;
}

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

// The options dialog of a program without windows: never asked anything.
class NoWindows final : public OptionsHost {
public:
    explicit NoWindows(std::string desktop) : desktop_(std::move(desktop)) {}
    std::optional<std::string> get_save_file_name(const SaveFileRequest&) override { return std::nullopt; }
    void show_message(const std::string&, const std::string&) override {}
    std::string desktop_folder() override { return desktop_; }

private:
    std::string desktop_;
};

// Stands in for the main window: no status display, progress on stderr, and
// the outcome of the output step kept for the exit status.
class CliHost final : public IntakeHost, public OutputHost {
public:
    CliHost(Collection& collection, Progress& progress, std::ostream& out, std::ostream& err)
        : collection_(collection), progress_(progress), out_(out), err_(err) {}

    void bind(Output& output) { output_ = &output; }

    void set_caption(const std::string&) override {}
    void set_timer_enabled(bool) override {}
    void hide_status_frame() override {}
    void set_status_text(const std::string&) override {}
    void hide_status_label() override {}
    void set_wait_cursor(bool) override {}
    void kakunin() override {}  // never reached: the run never asks
    void save_pass() override {
        progress_.finish();
        output_->save_pass();
    }
    void yield() override {
        const ClsFindFile* current = collection_.FindFile.get();
        if (current != finder_) {
            if (finder_ != nullptr) folders_before_ += static_cast<std::size_t>(last_count_);
            finder_ = current;
        }
        last_count_ = current->ListCount();
        progress_.tick(folders_before_ + static_cast<std::size_t>(last_count_), collection_.List2.size());
    }
    void show_in_use(const std::string& path) override {
        err_ << "korimba-cli: error: " << quoted(path)
             << " is in use: another program holds a lock on it. Nothing was written; close that program "
                "and run again.\n";
    }
    void show_failure(const OutputFailure& failure) override {
        if (failure.kind == OutputFailure::Kind::NoPath) {
            err_ << "korimba-cli: error: no output file is set. Give one with '-o FILE'.\n";
        } else {
            err_ << "korimba-cli: error: cannot write " << quoted(failure.path) << ": " << failure.reason
                 << ". The old file, if any, is unchanged.\n";
        }
    }
    void show_done(const OutputDone& done) override {
        written_ = true;
        out_ << done.path << '\n';
        if (done.left_out > 0)
            err_ << "korimba-cli: warning: " << done.left_out
                 << (done.left_out == 1 ? " entry was" : " entries were")
                 << " left out: a name with a line break cannot be a playlist line.\n";
    }
    void end_program() override {}

    bool written() const { return written_; }

private:
    Collection& collection_;
    Progress& progress_;
    std::ostream& out_;
    std::ostream& err_;
    Output* output_ = nullptr;
    const ClsFindFile* finder_ = nullptr;
    int last_count_ = 0;
    std::size_t folders_before_ = 0;
    bool written_ = false;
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
    ProgramState state;
    state.desktop_path = environment.desktop_folder;
    state.default_file = default_file_in(state.desktop_path);

    // The settings are read, never written: a missing file means the defaults.
    const SettingsFile settings(options.settings ? absolute(*options.settings, environment.working_folder)
                                                 : environment.settings_path);
    NoWindows no_windows(state.desktop_path);
    OptionsDialog dialog(state, settings, no_windows);
    dialog.form().set_Text1(state.default_file);
    if (settings.exists() || options.settings) {
        SettingsRead read = settings.read_settings(state);
        for (const auto& problem : read.problems) err << "korimba-cli: warning: " << describe(problem) << '\n';
        apply_settings(read.record, state, dialog);
    }

    if (options.output) {
        state.save_place_flg = 1;
        state.select_flg = 0;
        state.save_path = absolute(*options.output, environment.working_folder);
    }
    if (options.html) state.out_type = *options.html ? 0 : 1;
    state.no_add_chk_flg = 1;  // never ask
    state.auto_end_flg = 0;

    Collection collection;
    collection.Text3 = threshold_text(platform::now_local(), options.days);
    Progress progress(environment.progress);
    CliHost host(collection, progress, out, err);
    platform::DiscardingClipboard clipboard;  // nobody reads it back: no second copy of the list
    Output output(collection, state, dialog, clipboard, host);
    host.bind(output);
    Intake intake(collection, state, host);

    // With nothing to search, an empty playlist would replace the user's file.
    const bool any_exists = std::any_of(options.paths.begin(), options.paths.end(), [&](const std::string& p) {
        return !get_long_name(p, environment.working_folder).empty();
    });
    if (!any_exists) {
        for (const auto& path : options.paths)
            err << "korimba-cli: error: " << quoted(path) << " does not exist.\n";
        err << "korimba-cli: error: none of the PATHs exists; nothing was written.\n";
        return ExitCode::NotWritten;
    }

    const auto missing = intake.command_line(options.paths, environment.working_folder);
    progress.finish();
    for (const auto& path : missing)
        err << "korimba-cli: warning: " << quoted(path) << " does not exist; skipped.\n";

    if (!host.written()) return ExitCode::NotWritten;
    return missing.empty() ? ExitCode::Written : ExitCode::WrittenSomeMissing;
}

}  // namespace korimba::cli
