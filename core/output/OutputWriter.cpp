#include "core/output/OutputWriter.h"

#include <algorithm>

#include "core/output/HtmlPage.h"
#include "core/output/OutputPath.h"
#include "core/text/PathParts.h"
#include "platform/Directory.h"
#include "platform/FileLock.h"
#include "platform/PathKind.h"

namespace korimba {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The most threads that make the HTML list's rows, as for the candidates' sort.
constexpr unsigned kMostHtmlThreads = 8;

// The playlist text without the lines that `encoding` cannot write; their
// count goes to `outcome.unheld`, the first of them to `outcome.first_unheld`.
std::string held_lines(std::string_view text, const platform::Encoding& encoding, WriteOutcome& outcome) {
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        const std::size_t end = text.find(kLineEnd);
        const std::size_t length = end == std::string_view::npos ? text.size() : end + kLineEnd.size();
        const std::string_view line = text.substr(0, length);
        if (encoding.holds(line)) {
            kept += line;
        } else {
            ++outcome.unheld;
            if (outcome.first_unheld.size() < kUnheldShown)
                outcome.first_unheld.emplace_back(line.substr(0, line.size() - kLineEnd.size()));
        }
        text.remove_prefix(length);
    }
    return kept;
}

std::size_t question_marks(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += c == '?';
    return count;
}

// The bytes of a file that is already whole.
platform::ByteSource whole(std::string_view bytes) {
    return [bytes](const std::function<bool(std::string_view)>& put) { put(bytes); };
}

}  // namespace

FileWriter atomic_file_writer() {
    return [](const std::string& path, const platform::ByteSource& bytes) {
        return platform::write_file_atomically(path, bytes);
    };
}

FileWriter whole_file_writer(std::function<platform::WriteResult(const std::string& path, std::string_view bytes)> write) {
    return [write = std::move(write)](const std::string& path, const platform::ByteSource& bytes) {
        std::string gathered;
        bytes([&gathered](std::string_view piece) {
            gathered += piece;
            return true;
        });
        return write(path, gathered);
    };
}

WriteOutcome write_playlist(const std::string& path, ListText list, const WriteTarget& target) {
    WriteOutcome outcome;
    outcome.path = path;
    outcome.written = list.written;
    outcome.left_out = list.left_out;
    std::string text = playlist_text(std::move(list.text));
    if (has_utf8_playlist_ending(path)) {
        // UTF-8 with every entry on every system: names in the system's own bytes are decoded.
        const bool decode = !target.encoding.is_utf8() && target.encoding.names() == platform::NameBytes::System;
        outcome.result = target.writer(path, whole(decode ? target.encoding.from_system(text) : text));
        return outcome;
    }
    // A playlist is names and line ends alone.
    if (target.encoding.names_as_they_are()) {
        outcome.result = target.writer(path, whole(text));
        return outcome;
    }
    std::string bytes = target.encoding.to_system(text);
    // Each character the encoding lacks adds a "?": as many as before, none was lacking.
    if (question_marks(bytes) != question_marks(text)) {
        bytes = target.encoding.to_system(held_lines(text, target.encoding, outcome));
        outcome.written -= outcome.unheld;
        if (target.may_write_beside) {
            outcome.beside = utf8_playlist_path(path);
            if (is_in_use(outcome.beside)) {
                outcome.in_use = true;
                outcome.path = outcome.beside;
                return outcome;
            }
            outcome.result = target.writer(outcome.beside, whole(text));
            if (!outcome.ok()) {
                outcome.path = outcome.beside;
                outcome.beside.clear();  // not written
                return outcome;
            }
        }
    }
    outcome.result = target.writer(path, whole(bytes));
    return outcome;
}

WriteOutcome write_html_list(const std::string& path, const std::vector<std::string>& entries,
                             const WriteTarget& target, const std::vector<std::string>& links) {
    HtmlPageInput frame;
    frame.title = file_name_part(path);
    frame.charset = target.encoding.html_charset();
    frame.footer = built_footer();
    WriteOutcome outcome;
    outcome.path = path;
    // The entries written, by row, when some are left out; else row k is entry k.
    std::vector<std::size_t> kept;
    for (const auto& entry : entries) {
        if (fits_on_one_line(entry))
            ++outcome.written;
        else
            ++outcome.left_out;
    }
    if (outcome.left_out != 0) {
        kept.reserve(outcome.written);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (fits_on_one_line(entries[i])) kept.push_back(i);
    }
    // The page is text of the program's own, converted piece by piece: names
    // already in the file's encoding go in as UTF-8, to come back as they
    // were, and their links are made from their own bytes. Each piece goes to
    // the file as it is made, so the page is never held whole.
    const bool native_names = !target.encoding.is_utf8() && target.encoding.names() == platform::NameBytes::System;
    // Rows of the entries themselves can be made on several threads; the
    // decoded names of native_names share one scratch text.
    const unsigned threads = native_names ? 1 : std::min(platform::usable_cpu_count(), kMostHtmlThreads);
    const auto page = [&](const std::function<bool(std::string_view)>& put) {
        std::string entry_text, link_text, address;
        const auto row_of = [&](std::size_t k) {
            const std::size_t i = kept.empty() ? k : kept[k];
            const std::string& entry = entries[i];
            const std::string& link = i < links.size() ? links[i] : entry;
            if (!native_names) return HtmlRow{entry, link, std::nullopt};
            address = file_url(link, frame.style);
            entry_text = target.encoding.from_system(entry);
            link_text = i < links.size() ? target.encoding.from_system(link) : entry_text;
            return HtmlRow{entry_text, link_text, address};
        };
        const auto sink = [&](std::string_view piece) {
            return target.encoding.is_utf8()
                       ? put(piece)
                       : put(target.encoding.to_system(std::string(piece), platform::Unheld::CharacterReference));
        };
        write_html_page(frame, outcome.written, row_of, sink, threads);
    };
    outcome.result = target.writer(path, page);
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
