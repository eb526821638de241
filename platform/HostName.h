#pragma once
// The name of this machine, as file:// addresses of local files may carry it.

#include <string>

namespace korimba::platform {

/// This machine's host name; empty when it cannot be found.
std::string host_name();

}  // namespace korimba::platform
