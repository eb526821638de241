#include "core/output/HtmlPage.h"

#include "core/text/Characters.h"

namespace korimba {
namespace {

constexpr std::string_view kLinkOpening = "<a href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kMailLinkOpening = "<a href=\"mailto:";
constexpr std::string_view kHomePageLineOpening = "<small><B>NonSupportHP : <a href=\"";
constexpr std::string_view kHomePageLineClosing = "\">どうでもいいかな</a></B></small>";

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percent_encoded(std::string_view text, bool keep_colon) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c) || c == '/' || (keep_colon && c == ':')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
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
    explicit PageWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {
        out_.reserve(kHtmlPiece + 4096);
    }
    template <typename... Parts>
    void line(const Parts&... parts) {
        (out_.append(std::string_view(parts)), ...);
        out_ += "\r\n";
    }
    void hand_on_when_full() {
        if (out_.size() >= kHtmlPiece) hand_on();
    }
    void hand_on() {
        if (!out_.empty()) sink_(out_);
        out_.clear();
    }

private:
    const std::function<void(std::string_view)>& sink_;
    std::string out_;
};

}  // namespace

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string file_url(std::string_view path, PathStyle style) {
    if (style == PathStyle::Posix) {
        if (!path.empty() && path.front() == '/') return "file://" + percent_encoded(path, false);
        return percent_encoded(path, false);
    }
    std::string slashed(path);
    for (auto& c : slashed)
        if (c == '\\') c = '/';
    if (slashed.size() >= 2 && slashed[0] == '/' && slashed[1] == '/')  // \\server\share\...
        return "file:" + percent_encoded(slashed, false);
    if (slashed.size() >= 2 && slashed[1] == ':' && ((slashed[0] | 0x20) >= 'a' && (slashed[0] | 0x20) <= 'z'))
        return "file:///" + slashed.substr(0, 2) + percent_encoded(std::string_view(slashed).substr(2), false);
    return percent_encoded(slashed, false);
}

std::string folder_name(std::string_view entry, PathStyle style) {
    const std::string dir = folder_part(entry, style);
    std::vector<std::string> parts;
    const int c = split_into_parts(entry, path_separator(style), static_cast<int>(entry.size()) + 1, parts);
    const long long m = c >= 2 ? static_cast<long long>(character_count(parts[static_cast<std::size_t>(c - 1)])) : 0;
    const long long keep = static_cast<long long>(character_count(dir)) - m;
    return without_characters(dir, 1, static_cast<int>(keep < 0 ? 0 : keep));
}

std::string html_page(const HtmlPageInput& input) {
    std::string out;
    write_html_page(
        input, input.entries.size(),
        [&input](std::size_t i) {
            HtmlRow row{input.entries[i], i < input.links.size() ? input.links[i] : input.entries[i], std::nullopt};
            if (i < input.addresses.size()) row.address = input.addresses[i];
            return row;
        },
        [&out](std::string_view piece) { out += piece; });
    return out;
}

void write_html_page(const HtmlPageInput& input, std::size_t count, const std::function<HtmlRow(std::size_t)>& row_of,
                     const std::function<void(std::string_view)>& sink) {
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

    for (std::size_t k = 0; k < count; ++k) {
        const HtmlRow row = row_of(k);
        const std::string number = std::to_string(k + 1);
        const std::string path = escape_html(row.link);
        w.line("<tr>");
        w.line("<td nowrap><font color=deeppink><small>", number, "</small></font></td>");
        w.line("<td nowrap><small><B>", escape_html(file_name_part(row.entry, input.style)), "</B></small></td>");
        w.line("<td nowrap><small><B>", escape_html(folder_name(row.entry, input.style)), "</B></small></td></tr>");
        const std::string address = row.address ? std::string(*row.address) : file_url(row.link, input.style);
        w.line("<tr><td colspan=\"3\"><small>", kLinkOpening, address, kLinkMiddle, path,
               "</a></small></td>");
        w.line("</tr>");
        w.hand_on_when_full();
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
