// Bare dates and times shown outside messages (history headings), formatted
// for the current locale with a formatter made once per locale and style, or
// in a fixed numeric form when the locale has none or the year lies outside
// -9999 to 9999. No time zone is applied: the value is read as UTC.
#pragma once

#include <cstdint>
#include <string>

namespace vuro {

enum class DateLabelStyle : std::uint8_t {
    Year = 0,              // 2024
    YearMonth = 1,         // 2024-05
    Month = 2,             // 05
    MonthDay = 3,          // 05-06
    YearMonthDay = 4,      // 2024-05-06
    HourMinute = 5,        // 14:30
    HourMinuteSecond = 6,  // 14:30:15
};

// `seconds` since 1970-01-01 00:00:00; reads the locale with tracking.
std::string l10n_date_label(double seconds, DateLabelStyle style);

}  // namespace vuro
