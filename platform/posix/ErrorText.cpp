#include "platform/ErrorText.h"

#include <cstring>

namespace korimba::platform {

std::string error_text(int error) { return std::strerror(error); }

// errno is the system's own code here.
std::string error_text(int error, SystemCode) { return error_text(error); }

}  // namespace korimba::platform
