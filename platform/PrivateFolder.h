#pragma once
// A folder that only the current user may enter, for things another user
// must never plant or read: the single-instance lock and socket. It is
// checked without following a link, so that a name planted in a shared
// folder (a link to a folder of someone else's) is refused, not used.

#include <string>

namespace korimba::platform {

/// What is wrong with a folder meant to be private.
enum class PrivateFolderProblem {
    None,          ///< a real folder of the current user, rights 0700
    CannotMake,    ///< it was missing and could not be made (error, reason)
    CannotOpen,    ///< it could not be opened or examined (error, reason)
    IsLink,        ///< the name is a symbolic link
    NotAFolder,    ///< the name is a file, a socket or something else
    OtherOwner,    ///< it belongs to another user (owner)
    OpenToOthers,  ///< the group or others have rights on it (mode)
    WrongMode,     ///< the owner's rights are not exactly read, write and enter (mode)
    OpenParent,    ///< the folder that holds it is open to all users but not sticky (mode), so anyone may swap it
};

/// What the check found.
struct PrivateFolderCheck {
    PrivateFolderProblem problem = PrivateFolderProblem::None;
    unsigned mode = 0;      ///< the folder's permission bits (OpenToOthers, WrongMode)
    std::string owner;      ///< the owner's user id (OtherOwner)
    int error = 0;          ///< errno (CannotMake, CannotOpen)
    std::string reason;     ///< the system's description of `error`
    bool usable() const { return problem == PrivateFolderProblem::None; }
    /// What is wrong, in English, to follow the folder's name ("is a link").
    std::string description() const;
};

/// Makes the folder `path` (its last component only, mode 0700) when it is
/// missing, then checks it without following a link: it must be a folder
/// owned by the effective user whose rights are 0700 exactly (read, write
/// and enter for the owner alone), in a folder that is sticky if all users
/// may write to it (as /tmp is).
PrivateFolderCheck make_private_folder(const std::string& path);

/// The effective user's id as text, for naming per-user things.
std::string current_user_id();

}  // namespace korimba::platform
