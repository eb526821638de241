/*
 * Turns an errno value into the C library's message, copied into a string.
 */
#include "platform/ErrorText.h"

#include <cstring>

namespace korimba::platform {

std::string error_text(int error) { return std::strerror(error); }

}  // namespace korimba::platform
