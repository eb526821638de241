/*
 * Orders texts without ASCII case, cuts them at a NUL, and finds or counts their characters.
 * character_starts and character_count make the same walk by sequence_length, so the count equals
 * the number of starts.
 */
#include "core/text/Text.h"

#include "platform/Utf8.h"

namespace korimba {
namespace {

// Texts count their characters by the lead bytes and what follows them.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    // The walks below advance by this value; a 0 would keep them from ending.
    return platform::utf8_length_or_one(text, i, platform::Utf8Rule::Structural);
}

}  // namespace

bool less_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(fold_ascii(a[i]));
        const auto y = static_cast<unsigned char>(fold_ascii(b[i]));
        if (x != y) return x < y;
    }
    // Equal over the shared length, so the shorter comes first: "ab" before "ABC".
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

}  // namespace korimba
