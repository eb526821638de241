#pragma once
// The system's own words for an error, in the user's language where the
// system has them: the reasons every message gives.
#include <cstdint>
#include <string>

namespace korimba::platform {

/// The system's own code for an error, carried beside its errno kind: on
/// Windows the GetLastError value the failure came with, which tells more
/// than the kind ("the path was not found" where the kind says only "not
/// found"); 0 where the kind is all there is, and always 0 on POSIX.
using SystemCode = std::uint32_t;

/// The description of the errno value `error`: strerror on POSIX; on Windows
/// the system's message (FormatMessageW, in the user's language) for the
/// Windows error that `error` stands for, so that a Japanese Windows says
/// "アクセスが拒否されました。" where Linux says "Permission denied". Windows
/// never gives the C library's English errno names.
std::string error_text(int error);

/// The description of the system's own `code` (Windows: FormatMessageW);
/// error_text(error) when `code` is 0 or the system has no text for it.
std::string error_text(int error, SystemCode code);

}  // namespace korimba::platform
