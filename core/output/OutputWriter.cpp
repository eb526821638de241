#include "core/output/OutputWriter.h"

#include "core/output/HtmlPage.h"
#include "core/text/TextHelpers.h"
#include "platform/FileLock.h"
#include "platform/PathKind.h"

namespace korimba {

FileWriter atomic_file_writer() {
    return [](const std::string& path, std::string_view bytes) { return platform::write_file_atomically(path, bytes); };
}

WriteOutcome write_playlist(const std::string& path, ListText list, const WriteTarget& target) {
    WriteOutcome outcome;
    outcome.path = path;
    outcome.written = list.written;
    outcome.left_out = list.left_out;
    outcome.result = target.writer(path, target.encoding.to_system(playlist_text(std::move(list.text))));
    return outcome;
}

WriteOutcome write_html_list(const std::string& path, const std::vector<std::string>& entries,
                             const WriteTarget& target) {
    HtmlPageInput page;
    page.title = file_name_part(path);
    page.charset = target.encoding.html_charset();
    page.footer = built_footer();
    WriteOutcome outcome;
    outcome.path = path;
    for (const auto& entry : entries) {
        if (fits_on_one_line(entry)) {
            page.entries.push_back(entry);
            ++outcome.written;
        } else {
            ++outcome.left_out;
        }
    }
    outcome.result = target.writer(path, target.encoding.to_system(html_page(page)));
    return outcome;
}

bool file_exists(const std::string& path) {
    if (path.empty()) return false;
    return platform::path_status(path).kind == platform::PathKind::File;
}

bool is_in_use(const std::string& path) {
    return file_exists(path) && platform::probe_file_lock(path) == platform::LockProbe::Held;
}

}  // namespace korimba
