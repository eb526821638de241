#include <gtest/gtest.h>

#include <string_view>

#include "core/collection/LeftOutNames.h"

namespace korimba {
namespace {

struct NameCase {
    std::string_view name;
    bool folder_left_out;  // a folder of this name is not entered
    bool entry_left_out;   // the walk passes over the entry before it knows its kind
};

constexpr NameCase kNames[] = {
    {".Trash", true, true},
    {".trash", true, true},  // a drive written by another system, in its own case
    {".Trash-1000", true, true},
    {".Trash-0", true, true},
    {".TRASH-501", true, true},
    {".Trashes", true, true},
    {"$RECYCLE.BIN", true, true},
    {"$Recycle.Bin", true, true},  // as Windows writes it on its own drive
    {"RECYCLER", true, true},
    {"Recycler", true, true},
    {".AppleDouble", true, true},
    // Near misses are ordinary folders.
    {".Trash-", false, false},
    {".Trash-me", false, false},
    {".Trash-10a", false, false},
    {".Trash 1000", false, false},
    {"Trash", false, false},
    {".Trashes2", false, false},
    {"RECYCLE.BIN", false, false},
    {"$RECYCLE", false, false},
    {"RECYCLERS", false, false},
    {"Recycled songs", false, false},
    {"AppleDouble", false, false},
    {".Trash.mp3", false, false},
    // A Mac's companions: left out when named like media; a folder "._x" is walked.
    {"._01.mp3", false, true},
    {"._Track.OGG", false, true},
    {"._cover.jpg", false, false},  // no media: never found anyway
    {"._", false, false},
    {"._Music", false, false},
    {"._notes.txt", false, false},
    {"x._y.mp3", false, false},
    {"_.mp3", false, false},
    {"..mp3", false, false},
    {".hidden.mp3", false, false},
    {"", false, false},
};

TEST(LeftOutNames, TrashFoldersAndMacCompanionsByTheirNames) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(is_left_out_folder_name(c.name), c.folder_left_out);
        EXPECT_EQ(is_left_out_entry_name(c.name), c.entry_left_out);
    }
}

TEST(LeftOutNames, FilesStartingWithDotUnderscoreAreCompanions) {
    EXPECT_TRUE(is_left_out_file_name("._01.mp3"));
    EXPECT_TRUE(is_left_out_file_name("._"));
    EXPECT_FALSE(is_left_out_file_name("_._01.mp3"));
    EXPECT_FALSE(is_left_out_file_name(".01.mp3"));
}

}  // namespace
}  // namespace korimba
