/*
 * Walks UTF-8 text character by character and cuts or splits it at those boundaries, working in
 * byte offsets. sequence_length gives the step of each walk; split_into_parts and
 * without_characters take their boundaries from character_starts. Nothing is kept between calls.
 */
#include "core/text/Characters.h"

#include "platform/Utf8.h"

namespace korimba {
namespace {

// Texts count their characters by the lead bytes and what follows them.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) return 1;  // most of a path, and no call
    return platform::utf8_length_or_one(text, i, platform::Utf8Rule::Structural);
}

}  // namespace

bool less_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that bytes from 0x80 sort after ASCII even where char is
        // signed.
        const auto x = static_cast<unsigned char>(fold_ascii(a[i]));
        const auto y = static_cast<unsigned char>(fold_ascii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string until_nul(std::string text) {
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

std::vector<std::size_t> character_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += sequence_length(text, i)) starts.push_back(i);
    return starts;
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += sequence_length(text, i)) ++count;
    return count;
}

std::size_t character_offset(std::string_view text, std::size_t index) {
    std::size_t i = 0;
    for (; i < text.size() && index > 0; --index) i += sequence_length(text, i);
    return i;
}

int split_into_parts(std::string_view text, std::string_view delimiter, int max_count, std::vector<std::string>& parts) {
    if (text.empty() || delimiter.empty()) return 0;
    const auto delimiter_starts = character_starts(delimiter);
    // The whole first character, which may take several bytes: a delimiter "、," splits at the
    // three bytes of "、" and ignores the comma.
    const std::string_view d =
        delimiter.substr(0, delimiter_starts.size() > 1 ? delimiter_starts[1] : delimiter.size());
    if (max_count < 0) max_count = 0;
    // The cast comes before the + 1, so the largest int cannot overflow here.
    if (parts.size() < static_cast<std::size_t>(max_count) + 1) parts.resize(static_cast<std::size_t>(max_count) + 1);
    for (int k = 1; k <= max_count; ++k) parts[static_cast<std::size_t>(k)].clear();

    int count = 0;
    std::size_t pos = 0;
    // With "a,,b", "," and max_count 2, this stores "a", skips both commas, stores "b" and gives
    // 2. With max_count 1 it stops on reaching "b" and gives 1.
    while (pos < text.size()) {
        while (pos < text.size() && text.compare(pos, d.size(), d) == 0) pos += d.size();
        if (pos >= text.size()) break;
        std::size_t end = text.find(d, pos);
        if (end == std::string_view::npos) end = text.size();
        if (count == max_count) break;  // this run would be number max_count + 1
        parts[static_cast<std::size_t>(++count)] = std::string(text.substr(pos, end - pos));
        pos = end;
    }
    return count;
}

std::string without_characters(std::string_view text, int start, int count) {
    if (start < 1) start = 1;
    if (count < 0) count = 0;
    const auto starts = character_starts(text);
    const auto offset = [&](long long position) {  // byte offset of character `position` (from 1)
        // Positions past the last character map to the end of the text, which keeps both substr
        // calls in range; too large a count then removes all that follows start.
        if (position - 1 >= static_cast<long long>(starts.size())) return text.size();
        return starts[static_cast<std::size_t>(position - 1)];
    };
    std::string out(text.substr(0, offset(start)));
    // Widened before adding, since start + count can exceed an int. For "abcde" with start 2 and
    // count 3, "a" is kept and copying resumes at position 5, giving "ae".
    out += text.substr(offset(static_cast<long long>(start) + count));
    return out;
}

}  // namespace korimba
