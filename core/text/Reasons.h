#pragma once
// Why something failed, for the window's Japanese messages. The system's
// own text is in the user's locale, which outside a Japanese one is English,
// and on Windows some of it is only an errno name: the common causes get a
// Japanese reason of their own here, the rest keep the system's text.
// korimba-cli speaks the system's language and uses the system's text.

#include <string>

namespace korimba {

/// The Japanese reason for `error` (an errno value) when it is one of the
/// common ones, else `system_text`.
std::string japanese_reason(int error, const std::string& system_text);

}  // namespace korimba
