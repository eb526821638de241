#include "core/output/HtmlPage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <future>
#include <system_error>

#include "core/InParallel.h"
#include "core/output/FileUrl.h"
#include "core/text/Characters.h"

namespace korimba {
namespace {

constexpr std::string_view kLinkOpening = "<a href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kMailLinkOpening = "<a href=\"mailto:";
constexpr std::string_view kHomePageLineOpening = "<small><B>NonSupportHP : <a href=\"";
// Rows a thread makes at a time when several make the page: some 500 KB.
constexpr std::size_t kRowsPerPart = 1024;

constexpr std::string_view kHomePageLineClosing = "\">どうでもいいかな</a></B></small>";

// What each byte becomes in the page's texts: its character reference, or
// nothing when it stays as it is.
struct EscapeTable {
    std::array<std::string_view, 256> reference{};
    constexpr EscapeTable() {
        reference['&'] = "&amp;";
        reference['<'] = "&lt;";
        reference['>'] = "&gt;";
        reference['"'] = "&quot;";
    }
};
constexpr EscapeTable kEscapes;


// Appends `text` escaped, in runs of the bytes that need nothing.
void append_escaped(std::string& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view reference = kEscapes.reference[static_cast<unsigned char>(text[i])];
        if (reference.empty()) continue;
        out.append(text, run, i - run);
        out += reference;
        run = i + 1;
    }
    out.append(text, run);
}

// The last `count` characters of `text`, its characters counted from its start.
std::string_view last_characters(std::string_view text, std::size_t count) {
    const std::size_t total = character_count(text);
    if (count >= total) return text;
    return text.substr(character_offset(text, total - count));
}

// folder_name as a view into `entry`: the parts are the runs between
// separators, so the one before the last is found from the end.
std::string_view folder_name_in(std::string_view entry, PathStyle style) {
    const char separator = separator_of(style);
    std::size_t end = entry.size();
    const auto previous_part = [&]() -> std::string_view {
        while (end > 0 && entry[end - 1] == separator) --end;
        std::size_t begin = end;
        while (begin > 0 && entry[begin - 1] != separator) --begin;
        const std::string_view part = entry.substr(begin, end - begin);
        end = begin;
        return part;
    };
    if (previous_part().empty()) return {};  // no part at all
    const std::string_view before_last = previous_part();
    if (before_last.empty()) return {};  // one part: m is 0
    return last_characters(folder_part_view(entry, style), character_count(before_last));
}

// The footer's lines, without their line breaks. A value left empty leaves out
// its part, so that a build without a contact or home page links nowhere.
std::vector<std::string> footer_lines(const Footer& f) {
    std::vector<std::string> lines{"<small><B>Korimba</B></small>"};
    std::string author = escape_html(f.author);
    if (!f.contact.empty())
        author = std::string(kMailLinkOpening) + escape_html(f.contact) + std::string(kLinkMiddle) +
                 (f.author.empty() ? escape_html(f.contact) : author) + "</a>";
    std::string credit = escape_html(f.credit);
    if (!credit.empty() && !author.empty()) credit += ' ';
    if (!(credit + author).empty()) lines.push_back("<small><B>" + credit + author + "</B></small>");
    if (!f.homepage.empty())
        lines.push_back(std::string(kHomePageLineOpening) + escape_html(f.homepage) + std::string(kHomePageLineClosing));
    return lines;
}

// Collects whole lines and hands them on once a piece is full.
class PageWriter {
public:
    explicit PageWriter(const std::function<bool(std::string_view)>& sink) : sink_(sink) {
        out_.reserve(kHtmlPiece + 4096);
    }
    template <typename... Parts>
    void line(const Parts&... parts) {
        (out_.append(std::string_view(parts)), ...);
        out_ += "\r\n";
    }
    /// The piece being made, for lines appended part by part.
    std::string& text() { return out_; }
    /// False once the sink has refused a piece: nothing more is wanted.
    bool hand_on_when_full() { return out_.size() < kHtmlPiece || hand_on(); }
    bool hand_on() {
        const bool going = out_.empty() || sink_(out_);
        out_.clear();
        return going;
    }
    /// Hands on `text`, whole lines made elsewhere, in pieces of about kHtmlPiece.
    bool hand_on_lines(std::string_view text) {
        while (text.size() > kHtmlPiece) {
            std::size_t end = text.rfind('\n', kHtmlPiece);
            if (end == std::string_view::npos) end = text.find('\n', kHtmlPiece);  // one long line
            if (!sink_(text.substr(0, end + 1))) return false;
            text.remove_prefix(end + 1);
        }
        return text.empty() || sink_(text);
    }

private:
    const std::function<bool(std::string_view)>& sink_;
    std::string out_;
};

// Appends the row group of the entry numbered k + 1.
void append_row_group(std::string& out, std::size_t k, const HtmlRow& row, PathStyle style) {
    char digits[24];
    const char* const number_end = std::to_chars(digits, digits + sizeof digits, k + 1).ptr;
    out += "<tr>\r\n";
    out += "<td nowrap><font color=deeppink><small>";
    out.append(digits, static_cast<std::size_t>(number_end - digits));
    out += "</small></font></td>\r\n";
    out += "<td nowrap><small><B>";
    append_escaped(out, file_name_view(row.entry, style));
    out += "</B></small></td>\r\n";
    out += "<td nowrap><small><B>";
    append_escaped(out, folder_name_in(row.entry, style));
    out += "</B></small></td></tr>\r\n";
    out += "<tr><td colspan=\"3\"><small>";
    out += kLinkOpening;
    if (row.address)
        out += *row.address;
    else
        append_file_url(out, row.link, style);
    out += kLinkMiddle;
    append_escaped(out, row.link);
    out += "</a></small></td>\r\n";
    out += "</tr>\r\n";
}

}  // namespace

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string folder_name(std::string_view entry, PathStyle style) { return std::string(folder_name_in(entry, style)); }

std::string html_page(const HtmlPageInput& input) {
    std::string out;
    write_html_page(
        input, input.entries.size(),
        [&input](std::size_t i) {
            HtmlRow row{input.entries[i], i < input.links.size() ? input.links[i] : input.entries[i], std::nullopt};
            if (i < input.addresses.size()) row.address = input.addresses[i];
            return row;
        },
        [&out](std::string_view piece) {
            out += piece;
            return true;
        });
    return out;
}

void write_html_page(const HtmlPageInput& input, std::size_t count, const std::function<HtmlRow(std::size_t)>& row_of,
                     const std::function<bool(std::string_view)>& sink, unsigned threads) {
    PageWriter w(sink);
    w.line("<html>");
    w.line("<head>");
    w.line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=", escape_html(input.charset), "\">");
    w.line("<title>", "Korimba - ", escape_html(input.title), "</title>");
    w.line("");
    w.line("</head>");
    w.line("<body bgcolor=\"#A7E0FF\">");
    w.line("<DIV align = Center><B><Font size=5>メディアファイルの検索結果</Font></B><br><br>");
    w.line("<table border=\"3\" width=\"90%\" cellspacing=\"1\">");
    w.line("<tr>");
    w.line("<tr>");
    w.line("<td width=\"5%\"><font color=red><small>No</small></font></td>");
    w.line("<td width=\"80%\" nowrap checked=\"false\"><font color=navy><small>ファイル名</small></font></td>");
    w.line("<td width=\"65%\" nowrap checked=\"false\"><font color=navy><small>フォルダ名</small></font></td></tr>");

    if (threads <= 1 || count < 2 * kRowsPerPart) {
        for (std::size_t k = 0; k < count; ++k) {
            append_row_group(w.text(), k, row_of(k), input.style);
            if (!w.hand_on_when_full()) return;
        }
    } else {
        // Batches of parts of rows, made side by side and handed on in order.
        if (!w.hand_on()) return;
        std::vector<std::string> parts(threads);
        for (std::size_t first = 0; first < count; first += threads * kRowsPerPart) {
            const std::size_t last = std::min(count, first + threads * kRowsPerPart);
            const std::size_t made = (last - first + kRowsPerPart - 1) / kRowsPerPart;
            in_parallel(threads, made, [&](std::size_t p) {
                std::string& part = parts[p];
                part.clear();
                const std::size_t begin = first + p * kRowsPerPart;
                for (std::size_t k = begin; k < std::min(last, begin + kRowsPerPart); ++k)
                    append_row_group(part, k, row_of(k), input.style);
            });
            for (std::size_t p = 0; p < made; ++p)
                if (!w.hand_on_lines(parts[p])) return;
        }
    }

    w.line("");
    w.line("</table></DIV>");
    const std::vector<std::string> footer = footer_lines(input.footer);
    for (std::size_t i = 0; i < footer.size(); ++i)
        w.line(i == 0 ? "<p align=\"right\">" : "", footer[i], i + 1 < footer.size() ? "<br>" : "</p>");
    w.line("</body>");
    w.line("</html>");
    w.hand_on();
}

}  // namespace korimba
