#pragma once
// The output step: save_pass settles the options dialog's path field, save
// runs the in-use check and stages the list text on the clipboard, save_m3u
// writes the playlist (or has htm_save write the HTML list) and closes the
// collection.
//
// Every file is replaced atomically. A write that fails keeps the old file,
// shows the failure and keeps the candidate list, so that the user can fix
// the cause and write again; only a written output empties the lists.
//
// Re-entry. The step yields once to the event loop (in save). It must not be
// overtaken there:
//   - drops: the app runs every output step inside Intake's exclusive scope,
//     so drops arriving meanwhile wait and are taken in afterwards. The intake
//     end already calls IntakeHost::save_pass from inside a running batch; the
//     confirmation's "いいえ" calls
//         intake.run_exclusive([&] { output.save_pass(); });
//   - a save_pass that arrives while a step runs (a second "いいえ") is
//     ignored: the running step writes that very collection.
//   - the program ending meanwhile: the app calls abort(); the step then
//     writes nothing more and returns.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/ProgramState.h"
#include "core/collection/Intake.h"
#include "core/output/OutputHost.h"
#include "core/output/PlaylistText.h"
#include "core/settings/OptionsDialog.h"
#include "platform/AtomicFile.h"
#include "platform/Clipboard.h"
#include "platform/Encoding.h"

namespace korimba {

/// Writes a whole file; the default replaces it atomically. Tests pass failing ones.
using FileWriter = std::function<platform::WriteResult(const std::string& path, std::string_view bytes)>;

class Output {
public:
    /// All references must outlive the Output.
    Output(Collection& collection, ProgramState& state, OptionsDialog& options, platform::Clipboard& clipboard,
           OutputHost& host);

    /// The entry of the output step: writes the options dialog's path field
    /// (select_file when Check1 is ticked, else the desktop's Favorites.m3u;
    /// reading Check1 creates the dialog hidden when it is closed), then save.
    void save_pass();

    /// The in-use check, then the list text onto the clipboard, then save_m3u.
    /// A playlist in use: the message, both lists emptied, nothing written.
    void save();

    /// Writes the playlist from the list text that save staged (used up by
    /// this write) for out_type 1, or the HTML list, then resets the status,
    /// empties both lists and shows the completion message or quits. On a
    /// failure: the message, the lists kept.
    void save_m3u();

    /// Writes the HTML list at html_path(output_path); false (after showing
    /// the failure) when it could not be written.
    bool htm_save();

    /// The in-use check of the playlist: flie_chk_flag := 1 (after the
    /// message) when another process holds a lock on it, else 0. Only for
    /// out_type 1 and an existing file.
    void flie_chk_fun();

    /// 1 when the last in-use check found the playlist in use, else 0.
    std::int32_t flie_chk_flag = 0;

    /// True while an output step runs.
    bool busy() const { return running_; }

    /// The program is ending: a running step writes nothing more.
    void abort() { aborted_ = true; }

    /// Replaces the file writer (tests: a full disk, a failing rename).
    void set_file_writer(FileWriter writer) { writer_ = std::move(writer); }

    /// Replaces the text encoding of the files (default: the system's).
    void set_encoding(const platform::Encoding& encoding) { encoding_ = &encoding; }

private:
    void stop_in_use();
    void keep_after_failure(const OutputFailure& failure);
    bool write(const std::string& path, std::string utf8_text);

    Collection& collection_;
    ProgramState& state_;
    OptionsDialog& options_;
    platform::Clipboard& clipboard_;
    OutputHost& host_;
    const platform::Encoding* encoding_;
    FileWriter writer_;
    ListText staged_;
    bool running_ = false;
    bool aborted_ = false;
};

}  // namespace korimba
