/*
 * Checks the conversions between calendar times, day counts with a fraction for the time of day,
 * and file times in 100 ns ticks. The first tests are pure arithmetic; the threshold tests depend
 * on the local zone, so their fixture pins TZ to nine hours east of UTC, which lets the expected
 * instants be written as constants.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/collection/DateTime.h"
#include "platform/Directory.h"

namespace korimba {
namespace {

// A tick is 100 ns, so a second is 10,000,000 ticks and 680000000 ns adds 6,800,000; nanoseconds
// below a whole tick are cut off.
std::int64_t ticks_of(std::int64_t unix_seconds, long nanoseconds = 0) {
    return unix_seconds * 10000000LL + nanoseconds / 100 + platform::kUnixEpochTicks;
}

TEST(DateTime, CountsDaysFrom18991230) {
    EXPECT_DOUBLE_EQ(to_date_time(CivilTime{1899, 12, 30, 0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(to_date_time(CivilTime{1900, 1, 1, 12, 0, 0}), 2.5);
    EXPECT_DOUBLE_EQ(to_date_time(CivilTime{2024, 3, 25, 6, 0, 0}), 45376.25);
    EXPECT_EQ(from_date_time(45376.25), (CivilTime{2024, 3, 25, 6, 0, 0}));
    // Negative values stay on one straight number line: -1.5 is day -2 plus half a day, noon on
    // the 28th, not noon on day -1.
    EXPECT_EQ(from_date_time(-1.5), (CivilTime{1899, 12, 28, 12, 0, 0}));
}

TEST(DateTime, ReadsBackToTheSecond) {
    // A second is 1/86400 of a day and has no exact binary form, so the way back must land on the
    // nearest second, without spilling 23:59:59 into the next day.
    const CivilTime cases[] = {{2024, 3, 25, 2, 58, 18}, {2000, 2, 29, 23, 59, 59}, {1999, 12, 31, 0, 0, 0}};
    for (const auto& t : cases) EXPECT_EQ(from_date_time(to_date_time(t)), t) << t.year << "-" << t.month;
}

TEST(DateTime, AddDaysKeepsTheTimeOfDay) {
    EXPECT_EQ(add_days(CivilTime{2026, 12, 20, 2, 58, 18}, -1000), (CivilTime{2024, 3, 25, 2, 58, 18}));
    EXPECT_EQ(add_days(CivilTime{2024, 2, 28, 1, 2, 3}, 1), (CivilTime{2024, 2, 29, 1, 2, 3}));
    EXPECT_EQ(add_days(CivilTime{2023, 2, 28, 1, 2, 3}, 1), (CivilTime{2023, 3, 1, 1, 2, 3}));
}

TEST(DateTime, RoundsToTenThousandthsOfADayHalvesToEven) {
    // The two ties go opposite ways, 312.5 down and 937.5 up, so neither always-up nor always-down
    // rounding passes.
    EXPECT_EQ(round_to_ten_thousandths(0.03125), 312);  // 312.5 exactly
    EXPECT_EQ(round_to_ten_thousandths(0.09375), 938);  // 937.5 exactly
    EXPECT_EQ(round_to_ten_thousandths(0.0001499), 1);
}

// The threshold is the UTC instant that the date-time names on the local clock.
class LocalZone : public ::testing::Test {
protected:
#ifdef _WIN32
    void SetUp() override { GTEST_SKIP() << "Windows takes the zone from its own settings, never from TZ"; }
#else
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // Copied, because setenv may invalidate the pointer from getenv; nullopt keeps an unset TZ
        // apart from an empty one, so TearDown can restore either.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TZ", "JST-9", 1);  // nine hours east of UTC, no daylight saving
        ::tzset();
    }
    void TearDown() override {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
#endif
    std::optional<std::string> saved_;
};

TEST_F(LocalZone, AFileTimeThresholdNamesALocalInstant) {
    // 2024-03-25 12:00 in UTC+9 is 03:00 UTC.
    EXPECT_EQ(file_time_threshold(to_date_time(CivilTime{2024, 3, 25, 12, 0, 0})), ticks_of(1711335600));
}

TEST_F(LocalZone, AFileTimeThresholdLiesOnTheGridOfTenThousandthsOfADay) {
    const double day = to_date_time(CivilTime{2024, 3, 25, 0, 0, 0});
    // 00:45:00 local, on the grid as 312/10000 day = 00:44:55.68. Local
    // midnight in UTC+9 is 1711292400; 312/10000 day is 2695.68 s.
    EXPECT_EQ(file_time_threshold(day + 0.03125), ticks_of(1711292400 + 2695, 680000000));
    // 0.0312 is the grid point itself, so it gives the same instant as the tie above. One grid
    // step is 8.64 s.
    EXPECT_EQ(file_time_threshold(day + 0.0312), ticks_of(1711292400 + 2695, 680000000));
}

TEST_F(LocalZone, TheThresholdOfARunIsDaysBeforeItsStartAtTheSameTimeOfDay) {
    struct Case {
        CivilTime start;
        int days;
        std::int64_t expected;
    };
    const Case cases[] = {
        // 2024-03-25 02:58:18 local; 10698 s after midnight lies on the grid at 10696.32 s.
        {{2026, 12, 20, 2, 58, 18}, 1000, ticks_of(1711292400 + 10696, 320000000)},
        // 2024-02-29 23:59:59 local rounds up to the next midnight.
        {{2024, 3, 1, 23, 59, 59}, 1, ticks_of(1709218800)},
        {{2024, 3, 25, 12, 0, 0}, 0, ticks_of(1711335600)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(threshold_before(c.start, c.days), c.expected) << c.days;
        // The days are taken off the calendar time first and the rounding comes last, so both
        // routes must give the same tick.
        EXPECT_EQ(threshold_before(c.start, c.days), file_time_threshold(to_date_time(add_days(c.start, -c.days))));
    }
}

}  // namespace
}  // namespace korimba
