#pragma once
// The machine's own name, which a dropped "file://HOST/..." may carry.

#include <string>

namespace korimba::platform {

/// The host name; empty when the system does not tell it.
std::string host_name();

}  // namespace korimba::platform
