#pragma once
// The folder that holds the running program.

#include <string>

namespace korimba::platform {

/// The folder of the program's executable (/proc/self/exe, links resolved;
/// on Windows GetModuleFileNameW), without a trailing separator except for
/// the root ("/", "C:\"); empty when it cannot be found.
std::string program_folder();

}  // namespace korimba::platform
