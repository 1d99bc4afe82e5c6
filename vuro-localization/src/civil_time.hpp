// Proleptic Gregorian calendar arithmetic on day counts since 1970-01-01,
// without time zones. Day counts are 64-bit so that any clamped second count
// converts without overflow.
#pragma once

#include <cstdint>

namespace vuro::l10n_detail {

// Converts between day counts and calendar dates by treating years as starting on 1 March, which
// puts the leap day last. Both directions split time into 400-year eras of 146097 days and use
// floor_div, so dates before the epoch work too.
struct CivilDate {
    std::int64_t year;
    unsigned month;  // 1 to 12
    unsigned day;    // 1 to 31
};

// Rounds toward negative infinity: -1 by 146097 gives -1, where plain division gives 0. The
// divisor must not be 0.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline CivilDate civil_from_days(std::int64_t days) {
    // Moves day 0 to 0000-03-01. For 1970-01-01, days becomes 719468, era 4, doe 135080, yoe 369,
    // doy 306 and mp 10, which is January 1 of 369 + 1600 + 1.
    days += 719468;
    const std::int64_t era = floor_div(days, 146097);
    const auto doe = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

inline std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floor_div(year, 400);
    const auto yoe = static_cast<std::uint64_t>(year - era * 400);
    const std::uint64_t mp = month > 2 ? month - 3 : month + 9;
    const std::uint64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::uint64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

inline bool is_leap_year(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap_year(year)) return 29;
    // The month must be 1 to 12; it indexes the table unchecked.
    return kDays[month - 1];
}

}  // namespace vuro::l10n_detail
