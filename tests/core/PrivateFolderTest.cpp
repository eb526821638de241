// The folder for the single-instance lock and socket: made 0700 when missing,
// and refused, without following a link, when another user could have
// planted it or can enter it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "platform/PrivateFolder.h"
#include "tests/core/TempTree.h"
#include "tests/core/Unprivileged.h"

using namespace korimba;
using korimba::platform::PrivateFolderProblem;
using korimba::testing::TempTree;

namespace {

// Reads the mode with lstat, so for a link it gives the link's own bits and not those of its
// target. The mask 07777 keeps the set-id and sticky bits beside the nine rights. A path that
// cannot be read gives 0, which the planted-folder test takes as "not there".
unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The shell does the work: ls -A also lists names that start with a dot but leaves out "." and
// "..", so a hidden file counts as content. The path stands in single quotes and must hold none
// itself.
bool is_empty_folder(const std::string& path) {
    return std::system(("test -d '" + path + "' && test -z \"$(ls -A '" + path + "')\"").c_str()) == 0;
}

struct PlantedCase {
    const char* name;
    /// Plants "shared/korimba" in `tree`, whose "shared" is open to all as a
    /// temporary folder is; returns false when it cannot be planted here.
    std::function<bool(const TempTree& tree)> plant;
    PrivateFolderProblem problem;
    const char* description;
};

/// Makes `relative` in `tree` as the user nobody (as the same user when not root).
bool make_folder_as_nobody(const TempTree& tree, const std::string& relative, mode_t mode) {
    // Only root can act as another user. Without root nothing is made and false comes back, which
    // the test turns into a skip instead of a failure.
    if (::geteuid() != 0) return false;
    const std::string full = tree.path(relative);
    // The umask cuts the mode given to mkdir, so chmod sets it again in full: 0777 under umask 022
    // would start as 0755.
    return korimba::testing::run_unprivileged([&] {
               return ::mkdir(full.c_str(), mode) == 0 && ::chmod(full.c_str(), mode) == 0 ? 0 : 1;
           }) == 0;
}

const PlantedCase kPlantedCases[] = {
    {"link to a folder open to all",
     [](const TempTree& tree) {
         ::mkdir(tree.path("shared/open").c_str(), 0777);
         ::chmod(tree.path("shared/open").c_str(), 01777);
         tree.link(tree.path("shared/open"), "shared/korimba");
         return true;
     },
     PrivateFolderProblem::IsLink, "is a link"},
    {"link to a private folder of the user's own",
     [](const TempTree& tree) {
         ::mkdir(tree.path("own").c_str(), 0700);
         // The target alone would pass, being 0700 and the user's own, so this row shows that the
         // link itself is the reason for the refusal.
         tree.link(tree.path("own"), "shared/korimba");
         return true;
     },
     PrivateFolderProblem::IsLink, "is a link"},
    {"folder of another user",
     [](const TempTree& tree) { return make_folder_as_nobody(tree, "shared/korimba", 0700); },
     PrivateFolderProblem::OtherOwner, "belongs to another user (user id 65534)"},
    {"folder of another user, open to all",
     [](const TempTree& tree) { return make_folder_as_nobody(tree, "shared/korimba", 0777); },
     PrivateFolderProblem::OtherOwner, "belongs to another user (user id 65534)"},
    {"folder that others may read",
     [](const TempTree& tree) { return ::mkdir(tree.path("shared/korimba").c_str(), 0700) == 0 &&
                                       ::chmod(tree.path("shared/korimba").c_str(), 0755) == 0; },
     PrivateFolderProblem::OpenToOthers, "is open to other users (mode 0755)"},
    {"folder that the group may write",
     [](const TempTree& tree) { return ::mkdir(tree.path("shared/korimba").c_str(), 0700) == 0 &&
                                       ::chmod(tree.path("shared/korimba").c_str(), 0770) == 0; },
     PrivateFolderProblem::OpenToOthers, "is open to other users (mode 0770)"},
    {"file",
     [](const TempTree& tree) { tree.file("shared/korimba"); return true; },
     PrivateFolderProblem::NotAFolder, "is not a folder"},
    {"link to a file",
     [](const TempTree& tree) { tree.link(tree.file("own-file"), "shared/korimba"); return true; },
     PrivateFolderProblem::IsLink, "is a link"},
    {"dangling link",
     [](const TempTree& tree) { tree.link(tree.path("nowhere"), "shared/korimba"); return true; },
     PrivateFolderProblem::IsLink, "is a link"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlantedCase; otherwise a failure prints the bytes of the struct.
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedFolderTest : public ::testing::TestWithParam<PlantedCase> {};

}  // namespace

TEST_P(PlantedFolderTest, IsRefusedAndLeftAsItWas) {
    const PlantedCase& c = GetParam();
    TempTree tree;
    ::chmod(tree.root().c_str(), 0755);  // the way to "shared", for the other user
    // The sticky bit set next keeps the parent acceptable. A parent of plain 0777 is a ground for
    // refusal of its own (OpenParent) and could hide what the planted entry is meant to show.
    tree.folder("shared");
    ::chmod(tree.path("shared").c_str(), 01777);
    if (!c.plant(tree)) GTEST_SKIP() << "planting as another user needs root";
    const std::string planted = tree.path("shared/korimba");
    // Taken after planting and before the call, as the value to compare with. For a planted link
    // this is the mode of the link.
    const unsigned mode_before = mode_of(planted);

    const auto check = platform::make_private_folder(planted);
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_FALSE(check.usable());
    EXPECT_EQ(check.description(), c.description);
    // Refused as it was found: no rights changed, and nothing made behind a link.
    EXPECT_EQ(mode_of(planted), mode_before);
    // Only the dangling link points at "nowhere", so a folder made at the far end of that link
    // would show here.
    EXPECT_FALSE(::access(tree.path("nowhere").c_str(), F_OK) == 0);
    // "shared/open" exists in the first row alone. In the others mode_of gives 0 and the check is
    // passed over.
    if (mode_of(tree.path("shared/open")) != 0) {
        EXPECT_TRUE(is_empty_folder(tree.path("shared/open")));
    }
}

INSTANTIATE_TEST_SUITE_P(PrivateFolder, PlantedFolderTest, ::testing::ValuesIn(kPlantedCases),
                         [](const auto& info) {
                             // A GoogleTest name may hold only letters, digits and underscores,
                             // and must be unique in the suite: "link to a file" becomes
                             // "link_to_a_file". The cast matters because isalnum is undefined for
                             // a negative char.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(PrivateFolder, MissingFolderIsMadePrivate) {
    // Also under a umask that would take the owner's own rights.
    for (const mode_t umask : {mode_t{022}, mode_t{077}, mode_t{0277}}) {
        TempTree tree;
        // The umask belongs to the whole process, so it is set after the tree is made and put back
        // before any check. Under 0277 a mkdir with 0700 leaves 0500, so reaching 0700 takes a
        // second step after mkdir.
        const mode_t old = ::umask(umask);
        const auto check = platform::make_private_folder(tree.path("korimba"));
        ::umask(old);
        EXPECT_TRUE(check.usable()) << "umask " << umask << ": " << check.description();
        EXPECT_EQ(mode_of(tree.path("korimba")), 0700u) << "umask " << umask;
    }
}

TEST(PrivateFolder, ExistingPrivateFolderIsUsedAsItIs) {
    // The set-group-id and sticky bits let nobody else in.
    for (const mode_t mode : {mode_t{0700}, mode_t{02700}, mode_t{01700}}) {
        TempTree tree;
        ::mkdir(tree.path("korimba").c_str(), 0700);
        ::chmod(tree.path("korimba").c_str(), mode);
        // A file already inside shows that the folder was neither emptied nor made anew.
        tree.file("korimba/korimba.lock");
        const auto check = platform::make_private_folder(tree.path("korimba"));
        EXPECT_TRUE(check.usable()) << "mode " << mode << ": " << check.description();
        // The special bits are compared too, so a folder reset from 02700 to plain 0700 would fail
        // here.
        EXPECT_EQ(mode_of(tree.path("korimba")), mode);
        EXPECT_EQ(::access(tree.path("korimba/korimba.lock").c_str(), F_OK), 0);
    }
}

TEST(PrivateFolder, ExistingFolderWithoutEveryOwnerRightIsRefused) {
    // Only a folder made just now is given back the rights a umask took.
    TempTree tree;
    ::mkdir(tree.path("korimba").c_str(), 0700);
    ::chmod(tree.path("korimba").c_str(), 0500);
    // 0500 is also what umask 0277 leaves on a new folder. The difference is that this one stood
    // there before the call, so it is reported and keeps its mode.
    const auto check = platform::make_private_folder(tree.path("korimba"));
    EXPECT_EQ(check.problem, PrivateFolderProblem::WrongMode);
    EXPECT_EQ(check.description(), "has mode 0500, not 0700");
    EXPECT_EQ(mode_of(tree.path("korimba")), 0500u);
}

TEST(PrivateFolder, FolderThatCannotBeMadeSaysWhy) {
    TempTree tree;
    // The parent is missing as well, and only the last folder of a path is made, so the system
    // answers ENOENT.
    const auto check = platform::make_private_folder(tree.path("no such parent/korimba"));
    EXPECT_EQ(check.problem, PrivateFolderProblem::CannotMake);
    EXPECT_EQ(check.error, ENOENT);
    // The reason is the system's own wording, so the expected text is put together from it instead
    // of being spelled out.
    EXPECT_EQ(check.description(), "cannot be made: " + check.reason);
}

TEST(PrivateFolder, AFolderOpenToAllThatIsNotStickyIsNoPlaceForIt) {
    TempTree tree;
    // In a folder of mode 0777 without the sticky bit any user may rename or remove another's
    // entry, so even a 0700 folder inside could be exchanged.
    const std::string open = tree.folder("open");
    ::chmod(open.c_str(), 0777);
    const auto check = platform::make_private_folder(open + "/korimba");
    EXPECT_EQ(check.problem, PrivateFolderProblem::OpenParent);
    EXPECT_EQ(check.description(), "is in a folder open to all users that is not sticky (mode 0777)");
    EXPECT_NE(::access((open + "/korimba").c_str(), F_OK), 0) << "made where anyone may swap it";
    // Sticky, as /tmp is, it is.
    ::chmod(open.c_str(), 01777);
    // The same path now succeeds with only the parent's mode changed to 01777, so the parent was
    // the sole reason for the refusal above.
    EXPECT_TRUE(platform::make_private_folder(open + "/korimba").usable());
}
