#pragma once
// The folder that holds the running program.

#include <string>

namespace korimba::platform {

/// The folder of the program's executable (/proc/self/exe, links resolved),
/// without a trailing "/" except for the root; empty when it cannot be found.
std::string program_folder();

/// True when `folder` is a folder that this process may create files in.
bool is_writable_folder(const std::string& folder);

}  // namespace korimba::platform
