/*
 * Carries out one parsed command line and turns its outcome into an exit status. run_cli gathers
 * the PATHs from the arguments and the --files-from list, settles where the output goes, and hands
 * both to one Session. The session reports back through CliView, which prints each notice and
 * records in its flags whether something was written and whether something was left out. start()
 * comes before take_command_line(), since it passes on the choices that the search and the writing
 * go by; run_cli reads the view's flags after both. A PATH list that cannot be used ends the run
 * before a session exists, so nothing has been touched by then.
 */
#include "cli/CliRun.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/PathList.h"
#include "cli/Progress.h"
#ifdef KORIMBA_HAVE_TAGLIB
#include "cli/TagReading.h"
#endif
#include "core/collection/GivenPath.h"
#include "core/output/OutputWriter.h"
#include "core/session/Session.h"
#include "core/text/Printable.h"
#include "core/text/PathParts.h"
#include "platform/DiscardingClipboard.h"
#include "platform/ErrorText.h"
#include "platform/LocalTime.h"
#include "platform/PathKind.h"

namespace korimba::cli {
namespace {

// Paths go through printable() before they reach a message, so messages should be built with this
// and not with the bare path.
std::string quoted(const std::string& text) { return "'" + printable(text) + "'"; }
// A value read from a file, cut short when long.
std::string quoted_text(const std::string& text) { return "'" + quoted_value(text) + "'"; }

// The text is a whole sentence with its full stop, so the caller adds just the line end. The
// overload for Unsearched leaves the full stop out.
std::string describe(const SettingsProblem& p) {
    using Kind = SettingsProblem::Kind;
    switch (p.kind) {
        case Kind::CannotRead:
            return "cannot read the settings " + quoted(p.path) + ": " + p.reason + "; using the defaults.";
        case Kind::NotAFile:
            return "cannot read the settings " + quoted(p.path) + ": not a regular file; using the defaults.";
        case Kind::Missing: return "the settings " + quoted(p.path) + " end before '" + p.field + "'; using its default.";
        case Kind::NotInteger:
            // Tested before p.text is used, so that a value from another user's file is never
            // echoed; the field's name is still told.
            if (p.withheld)
                return "the settings " + quoted(p.path) + " hold no whole number for '" + p.field +
                       "' (another user's file: its text is not shown); using its default.";
            return "the settings " + quoted(p.path) + " hold " + quoted_text(p.text) + " for '" + p.field +
                   "', which is no whole number; using its default.";
        case Kind::NulInPath:
            if (p.withheld)
                return "the settings " + quoted(p.path) + " hold a path with a NUL byte for '" + p.field +
                       "' (another user's file: its text is not shown); using its default.";
            return "the settings " + quoted(p.path) + " hold " + quoted_text(p.text) + " for '" + p.field +
                   "', a path with a NUL byte; using its default.";
        case Kind::BadPath: return "the settings " + quoted(p.path) + " hold a path that cannot be used.";
        case Kind::CannotCreate:
        case Kind::CannotWrite:
            if (p.read_only) return "cannot write the settings " + quoted(p.path) + ": the file is read-only; it was left as it was.";
            return "cannot write the settings " + quoted(p.path) + ": " + p.reason + ".";
    }
    // Each case above returns, so this line serves a kind that has no case there.
    return "a problem with the settings " + quoted(p.path) + ".";
}

// Returns a clause without a full stop, because tell() ends it in two ways: "; skipped." for a
// PATH the user named, "." for a folder met during the search. u.given tells these two apart.
std::string describe(const Unsearched& u) {
    // Must stand before the general test for folders that were not given, which would otherwise
    // report a loop as a folder that cannot be read.
    if (!u.given && u.why == Unsearched::Why::Cycle)
        return "the folder " + quoted(u.path) + " is one of the folders that hold it (a file system loop); not entered";
    if (!u.given) return "cannot read the folder " + quoted(u.path) + ": " + u.reason;
    switch (u.why) {
        case Unsearched::Why::Missing:
            if (u.swallowed_quote) {
                // The part before the first double quote is what the user meant to name. For the
                // value D:\music" -q it is D:\music, and the message offers "D:\music" or
                // "D:\music\\" as the ways to write it.
                const std::string meant = printable(u.path.substr(0, u.path.find('"')));
                return quoted(u.path) + " does not exist (a \"\\\" just before a closing quote keeps the quote in the "
                                        "name: write \"" + meant + "\" or \"" + meant + "\\\\\")";
            }
            return quoted(u.path) + " does not exist";
        case Unsearched::Why::NoFolder: return quoted(u.path) + " is neither a file nor a folder";
        case Unsearched::Why::HoldsNul: return quoted(u.path) + " holds a NUL byte, which no file name can";
        // For a given PATH these two have no wording of their own; they leave the switch for the
        // general message, which carries the reason.
        case Unsearched::Why::Unreadable:
        case Unsearched::Why::Cycle: break;
    }
    return "cannot search " + quoted(u.path) + ": " + u.reason;
}

// One line: the files passed over by an ending players play, and how to take them.
std::string passed_over_note(const std::vector<std::pair<std::string, std::size_t>>& passed) {
    // Builds two texts in one pass: the counts for the sentence and the endings for the --ext
    // advice. With xyz counted 2 and abc counted 1 they become "2 files ending in .xyz and 1 in
    // .abc" and "xyz,abc". From three endings on, commas stand before all but the last. The list
    // must not be empty, which the caller checks.
    std::string counts, endings;
    for (std::size_t i = 0; i < passed.size(); ++i) {
        const auto& [ending, count] = passed[i];
        if (i > 0) counts += i + 1 == passed.size() ? " and " : ", ";
        counts += std::to_string(count) + (i > 0 ? " in" : count == 1 ? " file ending in" : " files ending in") + " ." + ending;
        endings += (i > 0 ? "," : "") + ending;
    }
    // Singular just for one file of one ending: two files of one ending, or one file each of two
    // endings, take the plural.
    const bool one = passed.size() == 1 && passed.front().second == 1;
    return "korimba-cli: note: passed over " + counts + (one ? ", which is" : ", which are") +
           " not among the media types; '--ext " + endings + "' takes " + (one ? "it" : "them") + " too.\n";
}

// Standard output as the output file: written as it comes, no temporary file.
FileWriter stream_writer(std::ostream& out) {
    // The writer keeps a reference to the stream, so the stream must outlive it. The path argument
    // is ignored, as the target is already fixed.
    return [&out](const std::string&, const platform::ByteSource& bytes) {
        // Cleared first, so that an errno left by an earlier call is not reported as the reason
        // for a failure here.
        errno = 0;
        // The stream's state goes back after each piece, which tells the source of the bytes about
        // a failed write while it is still sending.
        bytes([&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            return static_cast<bool>(out);
        });
        // Bytes may still sit in the stream's buffer; without the flush, a failure to deliver them
        // would pass as success.
        out.flush();
        if (out) return platform::WriteResult{};
        // A stream can fail without setting errno. EIO then stands in, so that a failure never
        // carries the code 0.
        return platform::WriteResult::failure(errno != 0 ? errno : EIO);
    };
}

// The session's view without windows: no caption and no status display, the
// progress of a search on stderr, each notice as a line on stdout or stderr,
// and the outcome kept for the exit status.
class CliView final : public SessionView {
public:
    // Progress and both streams are held by reference and must outlive the view; in run_cli they
    // do.
    CliView(Progress& progress, std::ostream& out, std::ostream& err, bool print_path)
        : progress_(progress), out_(out), err_(err), print_path_(print_path) {}

    void show_caption(const std::string&) override {}
    void show_status(StatusDisplay status) override {
        if (status == StatusDisplay::Writing) progress_.finish();
    }
    void ask_add_files() override {}  // never reached: the run never asks
    void close_add_files() override {}
    // There is no dialog to show, so the answer is that no file was chosen.
    std::optional<std::string> choose_file(const SaveFileRequest&) override { return std::nullopt; }
    void quit() override {}
    void wait_for_search(RunningSearch& search) override {
        using std::chrono::milliseconds;
        // Woken when the progress line is due, and at least every 100 ms to
        // take in what was found.
        for (;;) {
            // Rounded up, so that a wait does not end just before the line is due: 0.4 ms becomes
            // 1 ms, not 0. The clamp turns 250 ms into 100 ms, and a time already past into 1 ms,
            // which keeps the loop from spinning.
            const auto due = std::chrono::ceil<milliseconds>(progress_.until_due());
            const bool ended = search.wait_for(std::clamp(due, milliseconds(1), milliseconds(100)));
            // Collected before the test for the end, so that what was found between the last wait
            // and the end of the search is taken in too.
            const SearchProgress p = search.collect();
            if (ended) return;
            progress_.tick(p.folders, p.found);
        }
    }
    void let_events_run(const SearchProgress&) override {}

    void tell(const Notice& notice) override {
        // Progress writes to the same stream as the warnings, so it is finished before a notice is
        // printed. One run calls finish() from several places (here, on the Writing status and at
        // the end of run_cli), so it must bear repeated calls.
        progress_.finish();
        using Kind = Notice::Kind;
        switch (notice.kind) {
            case Kind::Written:
                written_ = true;
                written_path_ = notice.path;
                // Either count makes the exit status WrittenPartly, even where the UTF-8 file
                // beside holds every entry. Files passed over by their ending do not: they get a
                // note, and the run still counts as complete.
                if (notice.left_out > 0 || notice.unheld > 0) partly_ = true;
                if (print_path_) {
                    out_ << printable(notice.path) << '\n';
                    if (!notice.beside.empty()) out_ << printable(notice.beside) << '\n';
                }
                if (!notice.passed_over.empty()) err_ << passed_over_note(notice.passed_over);
                if (notice.left_out > 0)
                    err_ << "korimba-cli: warning: " << notice.left_out
                         << (notice.left_out == 1 ? " entry was" : " entries were")
                         << " left out: a name with a line break cannot be a playlist line.\n";
                if (notice.unheld > 0) {
                    // With no second file the entries are lost from the output; with one they are
                    // missing from the main playlist only, so the two cases are worded apart.
                    if (notice.beside.empty()) {
                        err_ << "korimba-cli: warning: " << notice.unheld
                             << (notice.unheld == 1 ? " entry was" : " entries were")
                             << " left out: a name with a character that the system's code page cannot write cannot be a playlist line.\n";
                    } else {
                        err_ << "korimba-cli: warning: " << notice.unheld
                             << (notice.unheld == 1 ? " entry is" : " entries are") << " not in "
                             << quoted(notice.path)
                             << ": a name with a character that the system's code page cannot write cannot be a line there; "
                                "every entry is in " << quoted(notice.beside) << ", written in UTF-8.\n";
                        for (const auto& entry : notice.first_unheld) err_ << "korimba-cli:   " << quoted(entry) << '\n';
                        // first_unheld holds just the first of the entries. With 5 unheld and 3
                        // listed, the last line says "and 2 more"; the test also keeps the
                        // subtraction from going below zero.
                        if (notice.unheld > notice.first_unheld.size())
                            err_ << "korimba-cli:   and " << notice.unheld - notice.first_unheld.size() << " more.\n";
                    }
                }
                break;
            // written_ stays false here, as in the other cases that write nothing, and run_cli
            // makes NotWritten of it.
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
                // The specific causes are tested first, as each has its own advice; the last
                // branch gives the system's reason. Standard output has a branch of its own
                // because there is no old file to speak of.
                if (notice.read_only)
                    err_ << "korimba-cli: error: cannot write " << quoted(notice.path)
                         << ": the file is read-only; it was left as it was.\n";
                else if (notice.planted)
                    err_ << "korimba-cli: error: cannot write " << quoted(notice.path)
                         << ": it is another user's link or file in a folder open to all users, so it is neither "
                            "followed nor replaced. Nothing was written.\n";
                else if (notice.path == "-")  // the output sent to stdout; a file's path is always full
                    err_ << "korimba-cli: error: cannot write to standard output: " << notice.reason << ".\n";
                else
                    err_ << "korimba-cli: error: cannot write " << quoted(notice.path) << ": " << notice.reason
                         << ". The old file, if any, is unchanged.\n";
                if (!notice.beside.empty()) {
                    // The UTF-8 playlist went beside it first: written, and told as the run's output.
                    written_ = true;
                    // The run ends as WrittenPartly, not NotWritten: the file asked for failed,
                    // but a usable playlist exists, and its path is the one recorded and printed.
                    partly_ = true;
                    written_path_ = notice.beside;
                    if (print_path_) out_ << printable(notice.beside) << '\n';
                    err_ << "korimba-cli: warning: every entry is in " << quoted(notice.beside)
                         << ", written in UTF-8 before that.\n";
                }
                break;
            case Kind::SomeUnsearched:
                partly_ = true;
                // A warning for each, while the search goes on with the rest; NothingToSearch
                // below words the same records as errors, since then no PATH is left.
                for (const auto& u : notice.unsearched)
                    err_ << "korimba-cli: warning: " << describe(u) << (u.given ? "; skipped.\n" : ".\n");
                break;
            case Kind::NothingToSearch:
                for (const auto& u : notice.unsearched) err_ << "korimba-cli: error: " << describe(u) << ".\n";
                err_ << "korimba-cli: error: none of the PATHs could be searched; nothing was written.\n";
                break;
            case Kind::SettingsProblems:
            case Kind::SettingsNotStored:
                // Settings problems leave both flags alone, so they are told but do not change the
                // exit status.
                for (const auto& problem : notice.problems)
                    err_ << "korimba-cli: warning: " << describe(problem) << '\n';
                break;
        }
    }

    bool written() const { return written_; }
    const std::string& written_path() const { return written_path_; }
    /// Something was skipped or left out (each told on stderr).
    bool partly() const { return partly_; }

private:
    Progress& progress_;
    std::ostream& out_;
    std::ostream& err_;
    bool print_path_;
    bool written_ = false;
    // Kept so that run_cli can still name the file on stderr when printing its path on stdout has
    // failed.
    std::string written_path_;
    bool partly_ = false;
};

}  // namespace

// The view's flags decide the result: NotWritten when no file was written, WrittenPartly when
// something was skipped or the path line was lost, Written otherwise. Each failure is told on err
// before the return.
ExitCode run_cli(const CliOptions& options, const CliEnvironment& environment, std::ostream& out,
                 std::ostream& err) {
    // A copy, because the PATHs of the list are added to those of the command line and the options
    // are const.
    std::vector<std::string> paths = options.paths;
    if (options.files_from) {
        const char separator = options.null_separated ? '\0' : '\n';
        const std::string& name = *options.files_from;
        const std::string shown = name == "-" ? std::string("on standard input") : quoted(joined_to_folder(environment.working_folder, name));
        bool whole = true;
        if (name == "-") {
            // Without an input stream the list counts as empty: PATHs from the command line still
            // run, and with none the check below reports it.
            if (environment.input != nullptr)
                whole = read_path_list(*environment.input, separator, paths, platform::Encoding::system(), environment.most_list_bytes);
        } else {
            const std::string file = joined_to_folder(environment.working_folder, name);
            // The name is UTF-8, which a plain string is not on Windows.
            std::ifstream in(std::filesystem::path(std::u8string(file.begin(), file.end())), std::ios::binary);
            if (!in) {
                err << "korimba-cli: error: cannot read the PATH list " << quoted(file) << ": "
                    << platform::error_text(errno) << ". Nothing was written.\n";
                return ExitCode::NotWritten;
            }
            whole = read_path_list(in, separator, paths, platform::Encoding::system(), environment.most_list_bytes);
            // Reaching the end of the file sets other bits than badbit, so this catches a real
            // read error. The run stops there, as a list cut short would quietly give a playlist
            // with folders missing.
            if (whole && in.bad()) {
                err << "korimba-cli: error: cannot read the PATH list " << quoted(file) << " to its end. Nothing was written.\n";
                return ExitCode::NotWritten;
            }
        }
        // False means that the limit of most_list_bytes was passed. The PATHs read up to then are
        // not used.
        if (!whole) {
            err << "korimba-cli: error: the PATH list " << shown << " goes on past "
                << environment.most_list_bytes << " bytes, more than any list of paths holds. Nothing was written.\n";
            return ExitCode::NotWritten;
        }
        // Needed just for this option: without --files-from, parse_cli_options has already refused
        // a command line with no PATH.
        if (paths.empty()) {
            err << "korimba-cli: error: no PATH given, and " << (name == "-" ? std::string("standard input") : quoted(name))
                << " holds none. Nothing was written.\n";
            return ExitCode::NotWritten;
        }
    }
    // Also joins "-" to the folder, so the test for standard output below looks at the option as
    // given and not at this name. Without --output it is empty, and each later use checks the
    // option first.
    std::string output_name = options.output ? joined_to_folder(environment.working_folder, *options.output) : "";
    // "C:list.m3u" and "\list.m3u" made whole, so that the path printed is the file's full one.
    if (const std::size_t root = root_length(output_name);
        options.output && kNativePathStyle == PathStyle::Windows && root > 0 && root < 3)
        output_name = normalised_path(output_name, environment.working_folder);
    // /dev/stdout, /dev/stderr and /dev/fd/N name streams the program already has: written as "-" is.
    const std::optional<int> own_stream = options.output ? platform::own_stream_descriptor(output_name) : std::nullopt;
    // Descriptor 1 is standard output, so /dev/stdout takes the same way as "-". Another
    // descriptor, such as 2 for /dev/stderr, is handled as a stream of its own further down.
    const bool to_stdout = options.output && (*options.output == "-" || own_stream == 1);
    // Like "-", a pipe or a terminal named as the output gets the list alone, no path line after it.
    const bool to_stream = to_stdout || (options.output && platform::names_stream(output_name));

    Progress progress(environment.progress, err, environment.clock);
    CliView view(progress, out, err, !options.quiet && !to_stream);
    platform::DiscardingClipboard clipboard;  // nobody reads it back: no second copy of the list

    SessionEnvironment session_environment;
    session_environment.settings_path =
        options.settings ? joined_to_folder(environment.working_folder, *options.settings) : environment.settings_path;
    // The folder is captured by value, so the function does not depend on the environment object.
    session_environment.desktop_folder = [desktop = environment.desktop_folder] { return desktop; };
    session_environment.now = [] { return platform::now_local(); };
    session_environment.clipboard = &clipboard;
    // Set just when the process is about to end: the spent collection is then moved into a list
    // that is never freed. A caller that goes on running must leave process_ends false, or each
    // run's collection would stay in memory.
    if (environment.process_ends) {
        session_environment.let_go = [](SpentCollection&& spent) {
            // Reachable to the end, so leak checkers take it for kept, as it is.
            static auto* const kept = new std::vector<SpentCollection>;
            kept->push_back(std::move(spent));
        };
    }
    // The session uses the view and the clipboard, so both are declared before it and are
    // destroyed after it.
    Session session(view, std::move(session_environment));

    RunChoices choices;
    if (to_stdout)
        choices.output_stream = RunChoices::Stream{
            "-", stream_writer(environment.list_output ? *environment.list_output : out), environment.working_folder};
    else if (own_stream)
        choices.output_stream = RunChoices::Stream{output_name, atomic_file_writer(), environment.working_folder};
    else if (options.output)
        choices.output_path = output_name;
    // Left unset without --html or --m3u, so that the settings decide.
    if (options.html) choices.format = *options.html ? OutputFormat::HtmlList : OutputFormat::Playlist;
    choices.never_ask = true;
    choices.relative = options.relative;
    choices.urls = options.urls;
    choices.time = options.added_time ? FileTime::Added : FileTime::Modified;
    choices.newest = options.newest;
    choices.extra = ExtraEndings(options.extensions);
#ifdef KORIMBA_HAVE_TAGLIB
    // Comes after the format is set from the options, so that it has the last word. In a build
    // without TagLib the parser refuses --extended, so the option is never silently dropped here.
    if (options.extended) {
        choices.read_tags = read_file_tags;
        choices.format = OutputFormat::Playlist;  // the settings may say HTML
    }
#endif
    // The settings are read, never written: a missing file means the defaults.
    session.start(options.settings ? SettingsUse::Read : SettingsUse::ReadIfPresent, options.days, std::move(choices));
    // The search and the writing happen within this call, with the view called back on the way;
    // the flags read below are settled once it returns.
    session.take_command_line(paths, environment.working_folder);
    progress.finish();

    if (!view.written()) return ExitCode::NotWritten;
    // The path line may still be in the buffer; flushing before the test brings a full disk or a
    // closed pipe to light.
    out.flush();
    if (!out) {
        // The list itself went to standard output and did not reach its reader.
        if (to_stdout) {
            err << "korimba-cli: error: cannot write to standard output.\n";
            return ExitCode::NotWritten;
        }
        // The file is written; only its path line is lost, and a script must
        // not take the file for missing.
        err << "korimba-cli: warning: " << quoted(view.written_path())
            << " was written, but its path could not be printed on standard output.\n";
        return ExitCode::WrittenPartly;
    }
    return view.partly() ? ExitCode::WrittenPartly : ExitCode::Written;
}

}  // namespace korimba::cli
