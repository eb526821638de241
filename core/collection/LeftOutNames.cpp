/*
 * Decides by name alone, without touching the disk, which listing entries a folder walk passes
 * over; the entry test joins the folder test with the companion-file test.
 */
#include "core/collection/LeftOutNames.h"

#include <array>

#include "core/collection/MediaTypes.h"
#include "platform/AsciiCase.h"

namespace korimba {
namespace {

constexpr std::array<std::string_view, 5> kLeftOutFolders = {".Trash", ".Trashes", "$RECYCLE.BIN", "RECYCLER",
                                                             ".AppleDouble"};
constexpr std::string_view kUserTrashStart = ".Trash-";
constexpr std::string_view kCompanionStart = "._";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_left_out_folder_name(std::string_view name) {
    // A new folder name with another first character must be let through here and in
    // is_left_out_entry_name, or it never matches.
    if (name.empty() || (name[0] != '.' && name[0] != '$' && fold_ascii(name[0]) != 'r')) return false;
    for (const std::string_view folder : kLeftOutFolders)
        if (equal_ignoring_ascii_case(name, folder)) return true;
    // At least one digit must follow: ".Trash-1000" matches, ".Trash-" and ".Trash-10a" do not.
    if (name.size() > kUserTrashStart.size() &&
        equal_ignoring_ascii_case(name.substr(0, kUserTrashStart.size()), kUserTrashStart)) {
        for (const char c : name.substr(kUserTrashStart.size()))
            if (!is_digit(c)) return false;
        return true;
    }
    return false;
}

bool is_left_out_file_name(std::string_view name) { return name.starts_with(kCompanionStart); }

bool is_left_out_entry_name(std::string_view name) {
    if (name.empty() || (name[0] != '.' && name[0] != '$' && fold_ascii(name[0]) != 'r')) return false;
    // "._01.mp3" is passed over here, "._notes.txt" is not.
    return is_left_out_folder_name(name) || (is_left_out_file_name(name) && is_media_name(name));
}

}  // namespace korimba
