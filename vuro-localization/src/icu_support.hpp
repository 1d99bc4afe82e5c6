// The few ICU services localization shares: locale parsing with a check for
// locale data, date formatters in UTC on the proleptic Gregorian calendar, and
// UTF-8 conversion. ICU headers stay inside the library's sources.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vuro::detail {

std::string to_utf8(const icu::UnicodeString& text);

// The locale of a BCP 47 tag (extensions included) when the tag parses and
// ICU has data for it; a locale that would only fall back to the root data
// counts as having none.
std::optional<icu::Locale> locale_with_data(std::string_view tag);

// A date formatter for the skeleton, in UTC and on the proleptic Gregorian
// calendar (no Julian switch in 1582); null when ICU cannot make one.
std::unique_ptr<icu::DateFormat> make_date_format(const icu::Locale& locale, std::string_view skeleton);

// Milliseconds since 1970 for a proleptic Gregorian date and clock time;
// nothing when the instant lies outside what ICU's calendars accept.
std::optional<double> udate_for(std::int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                                unsigned second);

}  // namespace vuro::detail
