/*
 * Reads the machine's host name; a failed call gives an empty string.
 */
#include "platform/HostName.h"

#include <unistd.h>

#include <climits>

namespace korimba::platform {

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte is held back and stays zero, so the name is terminated.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace korimba::platform
