#pragma once
// The HTML list: a page with a numbered row group per entry (file name,
// folder name, link). Every line ends in CR LF. Inserted texts are escaped
// and each link's address is a percent-encoded file URL, so that names from
// the file system can add no markup to the page.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/output/FileUrl.h"
#include "core/output/Footer.h"
#include "core/text/PathParts.h"

namespace korimba {

/// `text` with "&", "<", ">" and the double quote written as character references.
std::string escape_html(std::string_view text);

/// The folder name shown for an entry: the last m characters of its folder
/// part, m being the length of the entry's part before the last one (0 when
/// it has fewer than two parts). "C:\Music\Pop\a.mp3" gives "Pop", "C:\a.mp3" ":\".
std::string folder_name(std::string_view entry, PathStyle style = kNativePathStyle);

/// What the page is made of.
struct HtmlPageInput {
    std::string title;                 ///< the page's file name (Favorites.htm)
    std::string charset;               ///< the meta charset: the encoding the page is written in
    std::vector<std::string> entries;  ///< the full paths, in list order
    /// What each entry's link names, by position (relative paths); empty: the
    /// entries themselves. The name and folder columns keep the full paths'.
    std::vector<std::string> links;
    /// Each link's address by position, when it is not file_url of the link
    /// text: made from the name's own bytes.
    std::vector<std::string> addresses;
    Footer footer;                     ///< the footer texts
    PathStyle style = kNativePathStyle;  ///< how the entries are written
};

/// The whole page as UTF-8 text: the head (14 lines), a row group of six
/// lines per entry, the closing part (5 to 7 lines: the footer leaves out the
/// credit line when it has neither credit nor author, the home page line
/// without a home page, and the mail link without a contact).
std::string html_page(const HtmlPageInput& input);

/// One entry's row group, as views that stay valid until the next row is asked for.
struct HtmlRow {
    std::string_view entry;                ///< the full path: the name and folder columns
    std::string_view link;                 ///< what the link names
    std::optional<std::string_view> address;  ///< the link's address; none: file_url(link)
};

/// How many bytes of the page write_html_page hands over at a time, about:
/// whole lines, so that each piece converts on its own.
constexpr std::size_t kHtmlPiece = 64 * 1024;

/// The page of html_page, made piece by piece so that it is never held whole
/// as UTF-8: the title, charset, footer and style come from `frame` (its
/// entries are not read), the `count` row groups from `row(0)`, `row(1)`...
/// in order, and every piece goes to `sink`. Once `sink` answers false (the
/// write failed), no more is made. With `threads` above 1 a long page's rows
/// are made side by side: `row` is then called from several threads at once,
/// each k once, and its views must stay valid until that thread asks for its next.
void write_html_page(const HtmlPageInput& frame, std::size_t count, const std::function<HtmlRow(std::size_t)>& row,
                     const std::function<bool(std::string_view)>& sink, unsigned threads = 1);

}  // namespace korimba
