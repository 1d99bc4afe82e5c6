// Proleptic Gregorian calendar arithmetic on day counts since 1970-01-01, in
// UTC and without time zones. Counts are 64-bit, so any second count splits
// without overflow; division rounds towards minus infinity, so instants
// before 1970 fall on the day they belong to.
#pragma once

#include <cstdint>

namespace vuro {

// a / b rounded towards minus infinity; b must not be 0. Works for any
// built-in integer type, 128-bit ones included.
template <class T>
constexpr T floor_div(T a, T b) {
    const T q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` is 1 to 12.
constexpr unsigned days_in_month(std::int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap_year(year)) return 29;
    return kDays[month - 1];
}

struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;  // 1 to 12
    unsigned day = 1;    // 1 to 31

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Eras of 400 years (146097 days) counted from 0000-03-01, so that the leap
// day is the last day of its year.
constexpr CivilDate civil_from_days(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floor_div<std::int64_t>(days, 146097);
    const auto doe = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

constexpr std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floor_div<std::int64_t>(year, 400);
    const auto yoe = static_cast<std::uint64_t>(year - era * 400);
    const std::uint64_t mp = month > 2 ? month - 3 : month + 9;
    const std::uint64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::uint64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilTime {
    CivilDate date;
    unsigned hour = 0;    // 0 to 23
    unsigned minute = 0;  // 0 to 59
    unsigned second = 0;  // 0 to 59

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The UTC date and time of a count of seconds since 1970-01-01T00:00:00.
constexpr CivilTime civil_from_seconds(std::int64_t seconds) {
    const std::int64_t days = floor_div<std::int64_t>(seconds, 86400);
    // From the remainder: days * 86400 passes the range at the low end.
    const std::int64_t rest = seconds % 86400;
    const auto in_day = static_cast<unsigned>(rest < 0 ? rest + 86400 : rest);
    return {civil_from_days(days), in_day / 3600, in_day / 60 % 60, in_day % 60};
}

}  // namespace vuro
