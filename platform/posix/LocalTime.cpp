/*
 * Converts between Unix seconds and civil time in the local time zone, by way of the C library's
 * tm.
 */
#include "platform/LocalTime.h"

#include <cerrno>
#include <ctime>

namespace korimba::platform {
namespace {

CivilTime from_tm(const std::tm& tm) {
    // tm counts years from 1900 and months from 0: 124 and 0 become January 2024.
    return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

CivilTime now_local() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    return from_tm(tm);
}

std::optional<std::int64_t> local_to_unix_seconds(const CivilTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // let the zone rules decide
    errno = 0;
    // mktime carries fields that are out of range: 31 April is taken as 1 May.
    const std::time_t result = std::mktime(&tm);
    // -1 is also a real time, one second before the epoch, so only errno, cleared above, marks a
    // failure.
    if (result == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<std::int64_t>(result);
}

std::optional<CivilTime> unix_seconds_to_local(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
    return from_tm(tm);
}

}  // namespace korimba::platform
