#pragma once
// The texts made from the option table at build time: the manual page's
// options and exit status, and the bash, zsh and fish completions.

#include <string>

namespace korimba::cli {

/// The manual's OPTIONS entries (roff), one .TP each.
std::string manual_options();
/// The manual's EXIT STATUS entries (roff), one .TP each.
std::string manual_exit_statuses();
/// The manual page: `page` with its "@OPTIONS@" and "@EXIT_STATUS@" lines replaced.
std::string manual_page(const std::string& page);

std::string bash_completion();
std::string zsh_completion();
std::string fish_completion();

}  // namespace korimba::cli
