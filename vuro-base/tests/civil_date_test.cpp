/*
 * Checks the calendar arithmetic that turns day and second counts from 1970-01-01 into dates and
 * back. Known dates pin the results, and a sweep checks that the two directions undo each other.
 * Negative counts get special attention, since dates before 1970 depend on division that rounds
 * down rather than towards zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "vuro/base/civil_date.hpp"

namespace civil_date_test {
namespace {

using vuro::CivilDate;

TEST(CivilDate, FloorDivisionRoundsDown) {
    static_assert(vuro::floor_div<std::int64_t>(7, 2) == 3 && vuro::floor_div<std::int64_t>(-7, 2) == -4);
    // An exact quotient stays as it is, and -3.5 from a negative divisor also goes down to -4.
    static_assert(vuro::floor_div<std::int64_t>(-8, 2) == -4 && vuro::floor_div<std::int64_t>(7, -2) == -4);
    // One millisecond before the epoch belongs to day -1; plain division would give day 0.
    EXPECT_EQ(vuro::floor_div<__int128>(-1, 86'400'000), -1);
}

TEST(CivilDate, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(vuro::is_leap_year(2000));
    EXPECT_FALSE(vuro::is_leap_year(1900));
    EXPECT_TRUE(vuro::is_leap_year(2024));
    EXPECT_TRUE(vuro::is_leap_year(-4));
    EXPECT_EQ(vuro::days_in_month(2024, 2), 29u);
    EXPECT_EQ(vuro::days_in_month(2023, 2), 28u);
    EXPECT_EQ(vuro::days_in_month(2023, 12), 31u);
}

TEST(CivilDate, DaysAndDatesRoundTrip) {
    struct Case {
        std::int64_t days;
        CivilDate date;
    };
    // The last two cases straddle the end of February in year 0, which counts as a leap year and
    // so has a 29th.
    const Case cases[] = {
        {0, {1970, 1, 1}},      {-1, {1969, 12, 31}}, {19849, {2024, 5, 6}},
        {11016, {2000, 2, 29}}, {-719468, {0, 3, 1}}, {-719469, {0, 2, 29}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vuro::civil_from_days(c.days), c.date) << c.days;
        EXPECT_EQ(vuro::days_from_civil(c.date.year, c.date.month, c.date.day), c.days) << c.days;
    }
    // The sweep covers about 2190 years on each side of 1970; the step of 997 days keeps it short
    // while landing on varied months and days.
    for (std::int64_t d = -800'000; d < 800'000; d += 997) {
        const CivilDate date = vuro::civil_from_days(d);
        ASSERT_EQ(vuro::days_from_civil(date.year, date.month, date.day), d);
    }
}

TEST(CivilDate, SecondsSplitIntoUtcDateAndTime) {
    EXPECT_EQ(vuro::civil_from_seconds(0), (vuro::CivilTime{{1970, 1, 1}, 0, 0, 0}));
    EXPECT_EQ(vuro::civil_from_seconds(-1), (vuro::CivilTime{{1969, 12, 31}, 23, 59, 59}));
    // 3723 is 3600 + 2 × 60 + 3, hence 01:02:03 on day 19849.
    EXPECT_EQ(vuro::civil_from_seconds(86400 * 19849 + 3723), (vuro::CivilTime{{2024, 5, 6}, 1, 2, 3}));
    // The extremes of the count split without overflow.
    const auto low = vuro::civil_from_seconds(std::numeric_limits<std::int64_t>::min());
    const auto high = vuro::civil_from_seconds(std::numeric_limits<std::int64_t>::max());
    EXPECT_LT(low.date.year, -292'000'000'000);
    EXPECT_GT(high.date.year, 292'000'000'000);
    // The largest count leaves 55807 seconds after its last whole day, which is 15:30:07.
    EXPECT_EQ(high.hour, 15u);
}

}  // namespace
}  // namespace civil_date_test
