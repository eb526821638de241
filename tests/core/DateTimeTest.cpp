#include <gtest/gtest.h>

#include "core/collection/DateTime.h"

namespace korimba {
namespace {

TEST(DateTime, CountsDaysFrom18991230) {
    EXPECT_DOUBLE_EQ(to_date_time(CivilTime{1899, 12, 30, 0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(to_date_time(CivilTime{1900, 1, 1, 12, 0, 0}), 2.5);
    EXPECT_DOUBLE_EQ(to_date_time(CivilTime{2024, 3, 25, 6, 0, 0}), 45376.25);
    EXPECT_EQ(from_date_time(45376.25), (CivilTime{2024, 3, 25, 6, 0, 0}));
    EXPECT_EQ(from_date_time(-1.5), (CivilTime{1899, 12, 28, 12, 0, 0}));
}

TEST(DateTime, TextFormParsesBackToTheSecond) {
    const CivilTime cases[] = {{2024, 3, 25, 2, 58, 18}, {2000, 2, 29, 23, 59, 59}, {1999, 12, 31, 0, 0, 0}};
    for (const auto& t : cases) {
        const auto text = format_date_time(t);
        EXPECT_EQ(parse_date_time(text), t) << text;
        EXPECT_EQ(from_date_time(to_date_time(t)), t) << text;
    }
    EXPECT_EQ(format_date_time(CivilTime{2024, 3, 5, 7, 8, 9}), "2024/03/05 07:08:09");
}

TEST(DateTime, RejectsTextsThatAreNoDateTime) {
    for (const char* text : {"", "2024/03/25", "2024/02/30 00:00:00", "2024/13/01 00:00:00",
                             "2024/03/25 24:00:00", "2024/03/25 10:00:00 extra", "yesterday"})
        EXPECT_FALSE(parse_date_time(text).has_value()) << text;
}

TEST(DateTime, AddDaysKeepsTheTimeOfDay) {
    EXPECT_EQ(add_days(CivilTime{2026, 12, 20, 2, 58, 18}, -1000), (CivilTime{2024, 3, 25, 2, 58, 18}));
    EXPECT_EQ(add_days(CivilTime{2024, 2, 28, 1, 2, 3}, 1), (CivilTime{2024, 2, 29, 1, 2, 3}));
    EXPECT_EQ(add_days(CivilTime{2023, 2, 28, 1, 2, 3}, 1), (CivilTime{2023, 3, 1, 1, 2, 3}));
}

}  // namespace
}  // namespace korimba
