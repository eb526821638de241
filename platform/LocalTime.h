#pragma once
// Local wall-clock time and its conversion to UTC, through the C library's
// time zone rules (on Windows the system's time zone settings).

#include <cstdint>
#include <optional>

namespace korimba::platform {

/// A reading of a wall clock, without a time zone.
struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

/// The current local time, to the second.
CivilTime now_local();

/// Seconds since 1970-01-01 UTC of the local reading `t`; a reading that the
/// zone skips (a DST gap) resolves as mktime resolves it.
std::optional<std::int64_t> local_to_unix_seconds(const CivilTime& t);

/// The local reading of an instant given as seconds since 1970-01-01 UTC.
std::optional<CivilTime> unix_seconds_to_local(std::int64_t seconds);

}  // namespace korimba::platform
