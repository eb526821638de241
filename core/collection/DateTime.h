#pragma once
// Date-times as the program keeps them: days since 1899-12-30 00:00 with the
// time of day as the fraction, on the local wall clock. File times are
// 100 ns ticks since 1601-01-01 00:00 UTC.

#include <cstdint>

#include "platform/LocalTime.h"

namespace korimba {

using platform::CivilTime;

/// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(int year, int month, int day);

/// The date-time value of a wall-clock reading.
double to_date_time(const CivilTime& t);

/// The wall-clock reading of a date-time value, to the nearest second.
CivilTime from_date_time(double date_time);

/// `t` moved by `days` whole days, same time of day.
CivilTime add_days(const CivilTime& t, int days);

/// Rounds a date-time to whole ten-thousandths of a day (8.64 s), halves to even.
std::int64_t round_to_ten_thousandths(double date_time);

/// The finder's threshold for a local date-time: rounded to 1/10000 day
/// (halves to even), as the UTC instant it names on the local clock, in
/// 100 ns ticks since 1601-01-01 UTC.
std::int64_t file_time_threshold(double date_time);

/// The threshold of a run that started at `start` (a reading to the second):
/// the same time of day `days` days before it, through file_time_threshold.
std::int64_t threshold_before(const CivilTime& start, int days);

}  // namespace korimba
