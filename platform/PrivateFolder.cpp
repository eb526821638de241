/*
 * Words the outcome of a folder check for a message: the problem picks the phrase, and the reason,
 * owner or mode stored beside it supplies the detail.
 */
#include "platform/PrivateFolder.h"

#include <cstdio>

namespace korimba::platform {
namespace {

std::string octal_mode(unsigned mode) {
    char text[16];
    // At least four octal digits, so the special bits show too: 0755 for plain rights, 1777 for a
    // sticky folder.
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

}  // namespace

std::string PrivateFolderCheck::description() const {
    switch (problem) {
        case PrivateFolderProblem::None: return "is usable";
        case PrivateFolderProblem::CannotMake: return "cannot be made: " + reason;
        case PrivateFolderProblem::CannotOpen: return "cannot be opened: " + reason;
        case PrivateFolderProblem::IsLink: return "is a link";
        case PrivateFolderProblem::NotAFolder: return "is not a folder";
        case PrivateFolderProblem::OtherOwner: return "belongs to another user (user id " + owner + ")";
        case PrivateFolderProblem::OpenToOthers: return "is open to other users (mode " + octal_mode(mode) + ")";
        case PrivateFolderProblem::WrongMode: return "has mode " + octal_mode(mode) + ", not 0700";
        case PrivateFolderProblem::OpenParent:
            return "is in a folder open to all users that is not sticky (mode " + octal_mode(mode) + ")";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return {};
}

}  // namespace korimba::platform
