#pragma once
// The texts of the Qt window's own command line; what it asks for is read by
// core/windowing/StartArguments.h.

#include <string>

#include "core/windowing/StartArguments.h"

namespace korimba {

/// The text of "korimba --help".
std::string help_text();

/// The line for standard error when no window system can be reached;
/// `reason` is Qt's own account (may be empty).
std::string no_display_message(const std::string& reason);

}  // namespace korimba
