/*
 * Converts between Unix seconds and local calendar fields by way of the Windows types SYSTEMTIME
 * and FILETIME, the latter a count of 100 ns ticks since 1601. Both directions use the time zone
 * currently set in Windows, and return no value for a time that the range checks or the system
 * calls turn down.
 */
#include "platform/LocalTime.h"

#include <windows.h>

namespace korimba::platform {
namespace {

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

CivilTime from_system_time(const SYSTEMTIME& st) {
    return CivilTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace

CivilTime now_local() {
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    return from_system_time(st);
}

std::optional<std::int64_t> local_to_unix_seconds(const CivilTime& t) {
    // SYSTEMTIME holds years 1601 to 30827 only, and one reading each field in range.
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    // A date such as 31 February gets past the range check; the system calls below refuse it.
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(t.year);
    local.wMonth = static_cast<WORD>(t.month);
    local.wDay = static_cast<WORD>(t.day);
    local.wHour = static_cast<WORD>(t.hour);
    local.wMinute = static_cast<WORD>(t.minute);
    local.wSecond = static_cast<WORD>(t.second);
    SYSTEMTIME utc{};
    FILETIME file_time{};
    if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !::SystemTimeToFileTime(&utc, &file_time))
        return std::nullopt;
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime);
    // Whole seconds: the reading had no fraction.
    const std::int64_t since_epoch = ticks - kUnixEpochTicks;
    // Rounds down on both sides of 1970, where plain division would round towards zero: -10000000
    // ticks give -(19999999 / 10000000) = -1.
    return since_epoch >= 0 ? since_epoch / kTicksPerSecond : -((-since_epoch + kTicksPerSecond - 1) / kTicksPerSecond);
}

std::optional<CivilTime> unix_seconds_to_local(std::int64_t seconds) {
    constexpr std::int64_t kFirstSecond = -kUnixEpochTicks / kTicksPerSecond;  // 1601-01-01
    // The lower bound keeps the tick count from going negative before the unsigned cast, the upper
    // one keeps the sum below from overflowing 64 bits.
    if (seconds < kFirstSecond || seconds > (INT64_MAX - kUnixEpochTicks) / kTicksPerSecond) return std::nullopt;
    const auto ticks = static_cast<std::uint64_t>(seconds * kTicksPerSecond + kUnixEpochTicks);
    FILETIME file_time{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!::FileTimeToSystemTime(&file_time, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::nullopt;
    return from_system_time(local);
}

}  // namespace korimba::platform
