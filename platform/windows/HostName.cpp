/*
 * Gives the computer's DNS host name as UTF-8, or an empty string when Windows does not supply it.
 */
#include "platform/HostName.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace korimba::platform {

std::string host_name() {
    DWORD size = 0;
    ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0) return {};
    std::wstring name(size, L'\0');
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) return {};
    // After success the size leaves out the terminating null.
    name.resize(size);
    return windows::narrow(name);
}

}  // namespace korimba::platform
