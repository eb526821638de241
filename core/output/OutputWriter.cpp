#include "core/output/OutputWriter.h"

#include "core/output/HtmlPage.h"
#include "core/text/PathParts.h"
#include "platform/FileLock.h"
#include "platform/PathKind.h"

namespace korimba {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The playlist text without the lines that `encoding` cannot write; their
// count goes to `unheld`.
std::string held_lines(std::string_view text, const platform::Encoding& encoding, std::size_t& unheld) {
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        const std::size_t end = text.find(kLineEnd);
        const std::size_t length = end == std::string_view::npos ? text.size() : end + kLineEnd.size();
        const std::string_view line = text.substr(0, length);
        if (encoding.holds(line))
            kept += line;
        else
            ++unheld;
        text.remove_prefix(length);
    }
    return kept;
}

std::size_t question_marks(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += c == '?';
    return count;
}

}  // namespace

FileWriter atomic_file_writer() {
    return [](const std::string& path, std::string_view bytes) { return platform::write_file_atomically(path, bytes); };
}

WriteOutcome write_playlist(const std::string& path, ListText list, const WriteTarget& target) {
    WriteOutcome outcome;
    outcome.path = path;
    outcome.written = list.written;
    outcome.left_out = list.left_out;
    std::string text = playlist_text(std::move(list.text));
    // A playlist is names and line ends alone.
    if (target.encoding.names_as_they_are()) {
        outcome.result = target.writer(path, text);
        return outcome;
    }
    std::string bytes = target.encoding.to_system(text);
    // Each character the encoding lacks adds a "?": as many as before, none was lacking.
    if (question_marks(bytes) != question_marks(text)) {
        bytes = target.encoding.to_system(held_lines(text, target.encoding, outcome.unheld));
        outcome.written -= outcome.unheld;
    }
    outcome.result = target.writer(path, bytes);
    return outcome;
}

WriteOutcome write_html_list(const std::string& path, const std::vector<std::string>& entries,
                             const WriteTarget& target, const std::vector<std::string>& links) {
    HtmlPageInput page;
    page.title = file_name_part(path);
    page.charset = target.encoding.html_charset();
    page.footer = built_footer();
    WriteOutcome outcome;
    outcome.path = path;
    // The page is text of the program's own, converted as a whole: names
    // already in the file's encoding go in as UTF-8, to come back as they
    // were, and their links are made from their own bytes.
    const bool native_names = !target.encoding.is_utf8() && target.encoding.names() == platform::NameBytes::System;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (fits_on_one_line(entry)) {
            const bool own_link = i < links.size();
            if (native_names) {
                const std::string& link = own_link ? links[i] : entry;
                page.addresses.push_back(file_url(link, page.style));
                page.entries.push_back(target.encoding.from_system(entry));
                if (own_link) page.links.push_back(target.encoding.from_system(link));
            } else {
                page.entries.push_back(entry);
                if (own_link) page.links.push_back(links[i]);
            }
            ++outcome.written;
        } else {
            ++outcome.left_out;
        }
    }
    outcome.result = target.writer(path, target.encoding.to_system(html_page(page), platform::Unheld::CharacterReference));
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
