/*
 * Finds the folder of the running executable from the /proc/self/exe link; empty if the link
 * cannot be read.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <vector>

namespace korimba::platform {

std::string program_folder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long target without an error, so a full buffer (4096 bytes at first) is
        // doubled and read again.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const std::string exe(buffer.data(), static_cast<std::size_t>(n));
            const auto slash = exe.rfind('/');
            if (slash == std::string::npos) return {};
            return slash == 0 ? "/" : exe.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace korimba::platform
