#pragma once
// The media type table: which name endings are media, in the order the
// folders are searched, and the keep test of the candidate list clean-up.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/PathParts.h"

namespace korimba {

/// One row of the media type table.
struct MediaType {
    std::string_view extension;  ///< lower case, starts with "."
    std::string_view pattern;    ///< "*" + extension
    int compared_length;         ///< characters compared at the end of a name
};

/// The 33 rows in search order.
extern const std::array<MediaType, 33> kMediaTypes;

/// The 36 endings of the keep list: the native separator, the 33 extensions, ".m3u", ".txt".
extern const std::array<std::string_view, 36> kKeepEndings;

/// True when the last `ending.size()` characters of `text` equal `ending`,
/// ASCII case ignored; a shorter text matches only when it equals the ending.
bool ends_with_ending(std::string_view text, std::string_view ending);

/// True when the part of `name` after its last "." is one of the 33
/// extensions, ASCII case ignored: the finder's one test per name, the same
/// answer as asking whether `name` ends with some row's extension.
bool is_media_name(std::string_view name);

/// The clean-up's keep test: true when `entry` ends with one of the keep list's endings.
bool kept_by_clean_up(std::string_view entry);
/// The keep test for paths written in `style`: its separator in place of the native one.
bool kept_by_clean_up(std::string_view entry, PathStyle style);

/// Name endings taken for one run besides the 33 (korimba-cli --ext): by the
/// walk as media and by the clean-up as kept.
class ExtraEndings {
public:
    ExtraEndings() = default;
    /// `extensions` without their dot; folded to lower case, repeats and
    /// those of the 33 dropped. Each must pass is_extension_word.
    explicit ExtraEndings(const std::vector<std::string>& extensions);
    bool empty() const { return extensions_.empty(); }
    /// Lower case, without the dot, in the order given.
    const std::vector<std::string>& extensions() const { return extensions_; }
    /// True when the part of `name` after its last "." is one of them, ASCII case ignored.
    bool matches(std::string_view name) const;

private:
    std::vector<std::string> extensions_;
};

/// The keep test with a run's extra endings also kept.
bool kept_by_clean_up(std::string_view entry, const ExtraEndings& extra);

/// Whether `word` can be an extension for ExtraEndings: 1 to 8 ASCII letters,
/// digits, "-", "_" or "+" (no dot: an ending is what follows the last dot).
bool is_extension_word(std::string_view word);

/// Endings of audio and video files that players play but the 33 do not hold
/// ("flac", "m4a", "opus", ...): a walk counts the files it passes over with
/// them, so that a run can say so. Lower case, without the dot.
extern const std::array<std::string_view, 27> kCommonOtherMediaEndings;
/// The index in kCommonOtherMediaEndings of `name`'s ending (after its last
/// ".", ASCII case ignored); -1 when it has none of them.
int common_other_media_ending(std::string_view name);

/// The 33 search patterns in the about box's sorted order.
std::vector<std::string> about_box_patterns();

}  // namespace korimba
