#include "core/collection/MediaTypes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/text/Characters.h"
#include "platform/NativePath.h"

namespace korimba {

const std::array<MediaType, 33> kMediaTypes = {{
    {".rm", "*.rm", 3},     {".ra", "*.ra", 3},     {".au", "*.au", 3},     {".aif", "*.aif", 4},
    {".avi", "*.avi", 4},   {".ram", "*.ram", 4},   {".rmp", "*.rmp", 4},   {".ogg", "*.ogg", 4},
    {".ogm", "*.ogm", 4},   {".mpg", "*.mpg", 4},   {".asf", "*.asf", 4},   {".m1v", "*.m1v", 4},
    {".m2v", "*.m2v", 4},   {".mpa", "*.mpa", 4},   {".mp3", "*.mp3", 4},   {".mp4", "*.mp4", 4},
    {".wav", "*.wav", 4},   {".mid", "*.mid", 4},   {".wmv", "*.wmv", 4},   {".aiff", "*.aiff", 5},
    {".midi", "*.midi", 5}, {".mpeg", "*.mpeg", 5}, {".m4e", "*.m4e", 4},   {".mp1", "*.mp1", 4},
    {".mp2", "*.mp2", 4},   {".mpe", "*.mpe", 4},   {".mpv", "*.mpv", 4},   {".rmi", "*.rmi", 4},
    {".wma", "*.wma", 4},   {".mov", "*.mov", 4},   {".mp2v", "*.mp2v", 5}, {".mpga", "*.mpga", 5},
    {".mpv2", "*.mpv2", 5},
}};

constexpr std::array<std::string_view, 36> kKeepEndings = {
    platform::kWindowsPaths ? "\\" : "/",  // the native separator: a folder such as a drive's root
    ".rm", ".ra", ".au", ".aif", ".avi", ".ram", ".rmp", ".ogg", ".ogm", ".mpg", ".asf",
    ".m1v", ".m2v", ".mpa", ".mp3", ".mp4", ".wav", ".mid", ".wmv", ".aiff", ".midi",
    ".mpeg", ".m4e", ".mp1", ".mp2", ".mpe", ".mpv", ".rmi", ".wma", ".mov", ".mp2v",
    ".mpga", ".mpv2",
    ".m3u", ".txt",
};

namespace {

// The keep list's endings grouped by their last byte (lower case): a name's
// last byte leaves at most seven endings to compare, and for most names none.
struct KeepEndingsByLastByte {
    std::array<std::array<std::uint8_t, 8>, 256> rows{};  // indices into kKeepEndings
    std::array<std::uint8_t, 256> count{};
};

constexpr KeepEndingsByLastByte group_keep_endings() {
    KeepEndingsByLastByte groups;
    for (std::size_t i = 0; i < kKeepEndings.size(); ++i) {
        const auto last = static_cast<unsigned char>(kKeepEndings[i].back());
        if (groups.count[last] == groups.rows[last].size()) throw "too many endings share a last byte";
        groups.rows[last][groups.count[last]++] = static_cast<std::uint8_t>(i);
    }
    return groups;
}

constexpr KeepEndingsByLastByte kKeepEndingsByLastByte = group_keep_endings();

// An extension (without its dot) of up to eight bytes, folded, as one word;
// no name holds a NUL, so the length is part of the word.
std::uint64_t extension_key(const char* text, std::size_t length) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < length; ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(fold_ascii(text[i]))) << (8 * i);
    return key;
}

// The extensions of kMediaTypes in an open-addressed table: a name costs one
// multiply and, for most names, one or two compares.
class ExtensionTable {
public:
    ExtensionTable() {
        for (const auto& type : kMediaTypes) {
            const std::string_view ext = type.extension.substr(1);
            longest_ = std::max(longest_, ext.size());
            const std::uint64_t key = extension_key(ext.data(), ext.size());
            std::size_t slot = slot_of(key);
            while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
            slots_[slot] = key;
        }
    }
    /// The longest extension, without its dot (at most 8).
    std::size_t longest() const { return longest_; }
    bool contains(const char* ext, std::size_t length) const {
        if (length == 0 || length > longest_) return false;
        const std::uint64_t key = extension_key(ext, length);
        for (std::size_t slot = slot_of(key);; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == key) return true;
            if (slots_[slot] == 0) return false;
        }
    }

private:
    static constexpr std::size_t kSlots = 128;
    static std::size_t slot_of(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 57; }
    std::uint64_t slots_[kSlots] = {};
    std::size_t longest_ = 0;
};

// kMediaTypes is constant-initialised, so it is ready before this is built.
const ExtensionTable kExtensions;

}  // namespace

bool is_media_name(std::string_view name) {
    // The extension is what follows the last dot, and none is long: only
    // the last few bytes need looking at.
    const std::size_t size = name.size();
    const std::size_t reach = std::min(size, kExtensions.longest() + 1);
    for (std::size_t back = 1; back <= reach; ++back)
        if (name[size - back] == '.') return kExtensions.contains(name.data() + size - back + 1, back - 1);
    return false;
}

bool ends_with_ending(std::string_view text, std::string_view ending) {
    // Endings are ASCII, so comparing bytes from the end is comparing characters;
    // a shorter text cannot equal the ending.
    return ends_with_ignoring_ascii_case(text, ending);
}

bool kept_by_clean_up(std::string_view entry) {
    // The same test as ends_with_ending against each ending; the clean-up runs
    // it three times over every entry, so only endings with the entry's last
    // byte are compared, and the last byte is not compared again.
    if (entry.empty()) return false;
    const auto last = static_cast<unsigned char>(fold_ascii(entry.back()));
    const auto& rows = kKeepEndingsByLastByte.rows[last];
    for (std::size_t k = 0; k < kKeepEndingsByLastByte.count[last]; ++k) {
        const std::string_view ending = kKeepEndings[rows[k]];
        if (entry.size() < ending.size()) continue;
        const char* tail = entry.data() + (entry.size() - ending.size());
        std::size_t i = 0;
        while (i + 1 < ending.size() && fold_ascii(tail[i]) == ending[i]) ++i;
        if (i + 1 >= ending.size()) return true;
    }
    return false;
}

bool kept_by_clean_up(std::string_view entry, PathStyle style) {
    if (style == kNativePathStyle) return kept_by_clean_up(entry);
    // Only the style's own separator keeps an entry; no other ending ends in a separator.
    if (!entry.empty() && platform::is_separator(entry.back(), true)) return entry.back() == separator_of(style);
    return kept_by_clean_up(entry);
}

namespace {

// The ending of `name` after its last dot, when it is short enough to be one.
std::optional<std::string_view> short_ending(std::string_view name, std::size_t longest) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 > longest) return std::nullopt;
    return name.substr(dot + 1);
}

bool equal_folded(std::string_view ending, std::string_view lower) {
    if (ending.size() != lower.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (fold_ascii(ending[i]) != lower[i]) return false;
    return true;
}

}  // namespace

bool is_extension_word(std::string_view word) {
    if (word.empty() || word.size() > 8) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '+';
    });
}

ExtraEndings::ExtraEndings(const std::vector<std::string>& extensions) {
    for (const std::string& given : extensions) {
        std::string ext;
        for (const char c : given) ext += fold_ascii(c);
        if (is_media_name("." + ext)) continue;  // one of the 33 already
        if (std::find(extensions_.begin(), extensions_.end(), ext) == extensions_.end()) extensions_.push_back(ext);
    }
}

bool ExtraEndings::matches(std::string_view name) const {
    if (extensions_.empty()) return false;
    const auto ending = short_ending(name, 8);
    if (!ending) return false;
    return std::any_of(extensions_.begin(), extensions_.end(),
                       [&](const std::string& ext) { return equal_folded(*ending, ext); });
}

bool kept_by_clean_up(std::string_view entry, const ExtraEndings& extra) {
    return kept_by_clean_up(entry) || extra.matches(entry);
}

const std::array<std::string_view, 27> kCommonOtherMediaEndings = {
    "flac", "m4a", "m4b", "opus", "oga", "aac", "webm", "mkv", "mka", "wv", "ape", "mpc", "dsf",
    "dff", "tta", "spx", "caf", "aifc", "ac3", "dts", "amr", "m4v", "3gp", "flv", "m2ts", "mts", "weba",
};

int common_other_media_ending(std::string_view name) {
    // Asked of every name that is not media: an ending of 2 to 4 bytes is
    // compared, anything else costs one search for the last dot.
    const auto ending = short_ending(name, 4);
    if (!ending || ending->size() < 2) return -1;
    for (std::size_t i = 0; i < kCommonOtherMediaEndings.size(); ++i)
        if (equal_folded(*ending, kCommonOtherMediaEndings[i])) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> about_box_patterns() {
    std::vector<std::string> patterns;
    patterns.reserve(kMediaTypes.size());
    for (const auto& row : kMediaTypes) patterns.emplace_back(row.pattern);
    std::sort(patterns.begin(), patterns.end(), [](const std::string& a, const std::string& b) {
        return less_ignoring_ascii_case(a, b);
    });
    return patterns;
}

}  // namespace korimba
