// libFuzzer target for HTTP dates (a cookie's Expires). Checks that reading
// never crashes, that a date read lies within the four-digit years its forms
// can write, and that it written in the preferred form reads back to the
// same second.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "vuro/http/http_date.hpp"

namespace {

constexpr std::string_view kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string imf_fixdate(std::chrono::sys_seconds time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(time - day);
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[std::chrono::weekday(day).c_encoding()],
                       static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                       static_cast<int>(date.year()), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto time = vuro::http::parse_http_date(text);
    if (!time) return 0;
    using namespace std::chrono;
    if (*time < sys_days(year(0) / January / 1) || *time > sys_days(year(10000) / January / 1)) std::abort();
    // A leap second reads as the next minute's first, which may be in year 10000.
    if (*time == sys_days(year(10000) / January / 1)) return 0;
    if (vuro::http::parse_http_date(imf_fixdate(*time)) != time) std::abort();
    return 0;
}
