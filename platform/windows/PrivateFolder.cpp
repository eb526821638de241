/*
 * Makes a folder for the current user, or takes one that exists already, and reports whether
 * anybody else could get at it. The user's SID comes from the process token; as text it goes into
 * the security descriptor of a new folder, and as a value it is compared with the owner and the
 * access entries found afterwards. Making and checking are separate steps, so a folder that was
 * there before goes through the same checks as one just made. The result carries the problem found
 * and, where a system call failed, its error.
 */
#include "platform/PrivateFolder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <memory>

#include "platform/ErrorText.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

// Keeps the errno value for the caller and builds the reason from that value together with the
// system's own code. The code comes in as an argument because a later system call could replace
// what GetLastError gives.
PrivateFolderCheck failed(PrivateFolderProblem problem, DWORD error) {
    PrivateFolderCheck check;
    check.problem = problem;
    check.error = windows::errno_from(error);
    check.reason = error_text(check.error, error);
    return check;
}

// The user this process runs as, from its token; empty when it cannot be read.
std::unique_ptr<char[]> current_user_sid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    // The first query has no buffer and only tells the size: the SID has no fixed length and lies
    // behind the TOKEN_USER structure in the same block.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<char[]> buffer(size > 0 ? new char[size] : nullptr);
    const bool read = buffer && ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
    ::CloseHandle(token);
    return read ? std::move(buffer) : nullptr;
}

// The SID points into the buffer of `token_user`, so it is good only while that buffer lives; the
// buffer must not be null.
PSID sid_of(const std::unique_ptr<char[]>& token_user) { return reinterpret_cast<TOKEN_USER*>(token_user.get())->User.Sid; }

// Gives the "S-1-..." form, or an empty text when the conversion fails. The system allocates the
// wide text, and it has to go back through LocalFree.
std::string sid_text(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return {};
    std::string out = windows::narrow(text);
    ::LocalFree(text);
    return out;
}

}  // namespace

// Windows has no permission bits: the folder is made with a protected access
// list that grants the user (and the system) everything, nothing inherited
// from the parent, and checked to be owned by the user, with no entry that
// lets another user in.
PrivateFolderCheck make_private_folder(const std::string& path) {
    const auto user = current_user_sid();
    if (!user) return failed(PrivateFolderProblem::CannotMake, ::GetLastError());
    const std::string sid = sid_text(sid_of(user));
    // The owner is named outright because a token's default owner can be a group, such as the
    // administrators, and the owner check below would then refuse the folder just made. OICI hands
    // both entries on to the files and folders made inside.
    const std::wstring descriptor_text = windows::widen("O:" + sid + "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + sid + ")");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor_text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return failed(PrivateFolderProblem::CannotMake, ::GetLastError());
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::wstring wide = windows::openable_path(path);
    const bool made = ::CreateDirectoryW(wide.c_str(), &attributes) != 0;
    // Read before LocalFree, which may set an error of its own.
    const DWORD make_error = ::GetLastError();
    ::LocalFree(descriptor);
    // A folder that exists already is no failure here: its access list stays as it was, and the
    // checks below judge it.
    if (!made && make_error != ERROR_ALREADY_EXISTS) return failed(PrivateFolderProblem::CannotMake, make_error);

    // The decision rests on the opened folder, and a link is opened as itself.
    const HANDLE folder = ::CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return failed(PrivateFolderProblem::CannotOpen, ::GetLastError());
    PrivateFolderCheck check;
    BY_HANDLE_FILE_INFORMATION info{};
    PSID owner = nullptr;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR found = nullptr;
    if (!::GetFileInformationByHandle(folder, &info)) {
        check = failed(PrivateFolderProblem::CannotOpen, ::GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Tested before the directory attribute, since a junction or a link to a folder carries
        // that one as well.
        check.problem = PrivateFolderProblem::IsLink;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        check.problem = PrivateFolderProblem::NotAFolder;
    } else if (const DWORD error = ::GetSecurityInfo(folder, SE_FILE_OBJECT,
                                                     OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                                     nullptr, &access, nullptr, &found);
               error != ERROR_SUCCESS) {
        check = failed(PrivateFolderProblem::CannotOpen, error);
    } else if (!::EqualSid(owner, sid_of(user))) {
        check.problem = PrivateFolderProblem::OtherOwner;
        // `owner` points into the descriptor `found`, so its text is taken before that is freed.
        check.owner = sid_text(owner);
    } else if (access == nullptr) {
        check.problem = PrivateFolderProblem::OpenToOthers;  // no access list lets everybody in
    } else {
        // A list with no entries passes without a single round: it grants nobody anything, unlike
        // the missing list above.
        for (DWORD i = 0; i < access->AceCount; ++i) {
            ACE_HEADER* ace = nullptr;
            if (!::GetAce(access, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
            // The trustee's SID is stored inside the entry itself, beginning at SidStart.
            const PSID trustee = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
            // The system itself and the administrators reach every folder anyway.
            if (!::EqualSid(trustee, sid_of(user)) && !::IsWellKnownSid(trustee, WinLocalSystemSid) &&
                !::IsWellKnownSid(trustee, WinBuiltinAdministratorsSid)) {
                check.problem = PrivateFolderProblem::OpenToOthers;
                break;
            }
        }
    }
    // Stays null on the branches that never got as far as GetSecurityInfo.
    if (found != nullptr) ::LocalFree(found);
    ::CloseHandle(folder);
    return check;
}

std::string current_user_id() {
    const auto user = current_user_sid();
    return user ? sid_text(sid_of(user)) : std::string();
}

}  // namespace korimba::platform
