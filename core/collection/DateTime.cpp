/*
 * Converts between calendar readings, date-time values and file-time ticks, with a day count from
 * 1970-01-01 as the meeting point of the first two. A run's threshold goes from a civil reading
 * moved back by days, to a date-time, to the 8.64 s grid, and last through the zone rules to UTC
 * ticks. Nothing here keeps state between calls.
 */
#include "core/collection/DateTime.h"

#include "platform/Directory.h"

#include <cfenv>
#include <cmath>

namespace korimba {
namespace {

constexpr std::int64_t kDateTimeEpochDays = -25569;  // 1899-12-30 from 1970-01-01
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerTenThousandth = 86400000;  // 8.64 s
constexpr std::int64_t kDateTimeEpochUnixSeconds = 25569LL * 86400;  // 1899-12-30 to 1970-01-01
constexpr std::int64_t kUnixEpochSeconds = platform::kUnixEpochTicks / kTicksPerSecond;

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
    // Howard Hinnant's civil_from_days.
    z += 719468;
    // Division truncates toward zero, so negative counts are shifted first to get a floor; `doe`
    // then stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, which puts the leap day last. Day 337 gives (1685 + 2) / 153 =
    // 11, so February, and day 337 - 337 + 1 = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    year = static_cast<int>(y + (month <= 2));
}

}  // namespace

std::int64_t days_from_civil(int year, int month, int day) {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(month > 2 ? month - 3 : month + 9) + 2) / 5 +
                         static_cast<unsigned>(day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

double to_date_time(const CivilTime& t) {
    const std::int64_t days = days_from_civil(t.year, t.month, t.day) - kDateTimeEpochDays;
    const int seconds = t.hour * 3600 + t.minute * 60 + t.second;
    return static_cast<double>(days) + seconds / 86400.0;
}

CivilTime from_date_time(double date_time) {
    // Rounding the whole value before splitting it lets 23:59:59.7 carry into the next day instead
    // of giving a second of 60.
    const auto total = static_cast<std::int64_t>(std::llround(date_time * 86400.0));
    std::int64_t days = total / 86400;
    std::int64_t seconds = total % 86400;
    // The time of day must count forward from midnight: -0.25 is -21600 s, which becomes 64800 s
    // on the day before, 1899-12-29 18:00.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    CivilTime t;
    civil_from_days(days + kDateTimeEpochDays, t.year, t.month, t.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

CivilTime add_days(const CivilTime& t, int days) {
    CivilTime moved = t;
    // Going through the day count carries over months and leap years: 2024-03-01 moved by -1 is
    // 2024-02-29.
    civil_from_days(days_from_civil(t.year, t.month, t.day) + days, moved.year, moved.month, moved.day);
    return moved;
}

std::int64_t round_to_ten_thousandths(double date_time) {
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; say so rather than trust it.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // A product of 2.5 gives 2, and 3.5 gives 4.
    const double q = std::nearbyint(date_time * 10000.0);
    std::fesetround(saved);
    return static_cast<std::int64_t>(q);
}

std::int64_t file_time_threshold(double date_time) {
    // Ticks since 1899-12-30 on the local clock, on the 8.64 s grid.
    const std::int64_t local_ticks = round_to_ten_thousandths(date_time) * kTicksPerTenThousandth;
    std::int64_t seconds = local_ticks / kTicksPerSecond;
    std::int64_t below = local_ticks % kTicksPerSecond;
    // Keeps `below` non-negative before 1899-12-30: -86400000 ticks split into -8 s and -6400000,
    // then become -9 s and 3600000.
    if (below < 0) {
        below += kTicksPerSecond;
        --seconds;
    }
    // The zone rules work in whole seconds; the part below a second rides along.
    const CivilTime civil = from_date_time(static_cast<double>(seconds) / 86400.0);
    const std::int64_t local_unix = seconds - kDateTimeEpochUnixSeconds;
    const auto utc = platform::local_to_unix_seconds(civil);
    // Outside the zone rules' range the reading is taken as UTC.
    const std::int64_t utc_unix = utc ? *utc : local_unix;
    return (utc_unix + kUnixEpochSeconds) * kTicksPerSecond + below;
}

std::int64_t threshold_before(const CivilTime& start, int days) {
    // Days are taken off the wall-clock date before the zone conversion, so a clock change in
    // between leaves the time of day alone. The grid can still move the result by up to 4.32 s:
    // 00:00:05 becomes 00:00:08.64.
    return file_time_threshold(to_date_time(add_days(start, -days)));
}

}  // namespace korimba
