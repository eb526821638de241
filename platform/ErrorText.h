#pragma once
// The system's own words for an error, in the user's language where the
// system has them: the reasons every message gives.
#include <string>

namespace korimba::platform {

/// The description of the errno value `error`: strerror on POSIX; on Windows
/// the system's message (FormatMessageW, in the user's language) for the
/// Windows error that `error` stands for (windows::errno_from), so that a
/// Japanese Windows says "アクセスが拒否されました。" where Linux says
/// "Permission denied"; strerror for a value with no Windows error of its own.
std::string error_text(int error);

}  // namespace korimba::platform
