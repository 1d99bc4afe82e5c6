// HTTP-date (RFC 9110): the preferred IMF-fixdate "Sun, 06 Nov 1994 08:49:37
// GMT" and the two obsolete forms, RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT"
// and asctime "Sun Nov  6 08:49:37 1994". Each form is matched exactly
// (names case-sensitive); the weekday is checked for spelling, not against
// the date. A two-digit RFC 850 year below 70 is 20yy, else 19yy.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace vuro::http {

std::optional<std::chrono::sys_seconds> parse_http_date(std::string_view text);

}  // namespace vuro::http
