#include "core/output/Output.h"

#include "core/output/HtmlPage.h"
#include "core/output/KillFile.h"
#include "core/output/OutputPath.h"
#include "core/output/OutputTexts.h"
#include "core/text/TextHelpers.h"
#include "platform/FileLock.h"

namespace korimba {
namespace {

// Marks a step as running for its whole extent, also when it leaves early.
class RunningScope {
public:
    explicit RunningScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningScope() { flag_ = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

Output::Output(Collection& collection, ProgramState& state, OptionsDialog& options, platform::Clipboard& clipboard,
               OutputHost& host)
    : collection_(collection),
      state_(state),
      options_(options),
      clipboard_(clipboard),
      host_(host),
      encoding_(&platform::Encoding::system()),
      writer_([](const std::string& path, std::string_view bytes) {
          return platform::write_file_atomically(path, bytes);
      }) {}

void Output::save_pass() {
    // A second request during the step's yield (a second "いいえ") asks for
    // the collection that the running step is writing; running it afterwards
    // would write the emptied list over the file just written.
    if (running_ || aborted_) return;
    RunningScope running(running_);
    if (options_.Check1() == 1)
        options_.form().set_Text1(state_.select_file);
    else
        options_.form().set_Text1(default_file_in(state_.desktop_path));
    save();
}

void Output::save() {
    flie_chk_fun();
    if (flie_chk_flag == 1) {
        stop_in_use();
        return;
    }
    if (output_path(state_).empty()) {
        keep_after_failure(OutputFailure{OutputFailure::Kind::NoPath, {}, 0, {}});
        return;
    }
    host_.set_wait_cursor(true);
    host_.yield();
    if (aborted_) return;
    // Drops wait while the step runs (Intake::run_exclusive), so every entry
    // present now was there before the yield: all of them are written.
    staged_ = list_text(collection_.List2.entries());
    // The file is written from the list text itself: a clipboard that cannot
    // be used changes nothing about the output.
    clipboard_.clear();
    clipboard_.set_text(staged_.text);
    host_.set_wait_cursor(false);
    save_m3u();
}

void Output::save_m3u() {
    // Worked out afresh: the options dialog may have changed it during the yield.
    const std::string path = output_path(state_);
    if (path.empty()) {
        keep_after_failure(OutputFailure{OutputFailure::Kind::NoPath, {}, 0, {}});
        return;
    }
    OutputDone done;
    done.written = staged_.written;
    done.left_out = staged_.left_out;
    // The staged text serves this one write (the next output step stages
    // afresh), so its memory goes as soon as it is no longer needed.
    if (state_.out_type == 1) {
        done.path = path;
        // The playlist grows from the staged text in place: the text is never held twice.
        if (!write(path, playlist_text(std::move(staged_.text)))) return;
        clipboard_.clear();
    } else {
        std::string().swap(staged_.text);  // the page is made from the entries
        done.html = true;
        done.path = html_path(path);
        if (!htm_save()) return;
    }
    host_.set_caption(kCaptionIdle);
    host_.set_timer_enabled(false);
    host_.set_status_text("");
    collection_.List1.clear();
    collection_.List2.clear();
    host_.set_status_text(kDoneStatus);
    if (state_.auto_end_flg != 0) {
        // Quitting without a word would hide that entries were left out.
        if (done.left_out > 0) host_.show_done(done);
        host_.end_program();
        return;
    }
    host_.show_done(done);
    host_.hide_status_frame();
    host_.hide_status_label();
}

bool Output::htm_save() {
    const std::string path = html_path(output_path(state_));
    HtmlPageInput page;
    page.title = get_file_name(path);
    page.charset = encoding_->html_charset();
    page.footer = built_footer();
    for (const auto& entry : collection_.List2.entries())
        if (fits_on_one_line(entry)) page.entries.push_back(entry);
    return write(path, html_page(page));
}

void Output::flie_chk_fun() {
    flie_chk_flag = 0;
    const std::string path = output_path(state_);
    if (state_.out_type != 1) return;
    if (!file_exists(path)) return;
    if (platform::probe_file_lock(path) != platform::LockProbe::Held) return;
    host_.show_in_use(path);
    flie_chk_flag = 1;
}

void Output::stop_in_use() {
    collection_.List1.clear();
    collection_.List2.clear();
    host_.set_timer_enabled(false);
    host_.hide_status_frame();
}

void Output::keep_after_failure(const OutputFailure& failure) {
    host_.set_wait_cursor(false);
    host_.set_caption(kCaptionIdle);
    host_.set_timer_enabled(false);
    host_.hide_status_frame();
    host_.set_status_text("");
    host_.show_failure(failure);
}

bool Output::write(const std::string& path, std::string utf8_text) {
    const platform::WriteResult result = writer_(path, encoding_->to_system(std::move(utf8_text)));
    if (result.ok()) return true;
    keep_after_failure(OutputFailure{OutputFailure::Kind::WriteFailed, path, result.error, result.reason});
    return false;
}

}  // namespace korimba
