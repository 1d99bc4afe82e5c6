// The catalog functions NUMBER and DATETIME and the number formatter that
// every bundle of the catalogs installs as its value-formatter hook. Numbers
// and dates are shown with the locale's formatters; where a locale has none,
// fixed ASCII forms stand in.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "vuro/localization/fluent_bundle.hpp"
#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent {

// NUMBER(value, options...): a number or a decimal string (read as written,
// no trimming) with the named options merged over the number's own; anything
// else gives the error value.
FluentValue number_function(std::span<const FluentValue> positional, const FluentArgs& named);

// DATETIME(value, dateStyle:, timeStyle:): a date-time from an ISO-like
// string ("2024-05-06", "14:30", "2024-05-06T14:30:15") or from seconds since
// 1970 in UTC. Unreadable values come back unchanged; no value is an error.
FluentValue datetime_function(std::span<const FluentValue> positional, const FluentArgs& named);

// The value-formatter hook: the text of a number in the bundle's locale with
// its options (rounding, grouping, percent); declines every other value.
std::optional<std::string> format_number_value(const FluentValue& value, IntlMemo& intl);

// A number's shortest round-trip text without exponent ("NaN", "inf" and
// "-inf" for the non-finite), padded with zeros to minimumFractionDigits.
std::string number_plain_text(const FluentNumber& number);

// A date-time in the bundle's locale, or its fixed form ("2024-05-06 14:30",
// seconds only when not 0) when the locale has no formatter or the value is
// not a valid date and time.
std::string date_time_text(const FluentDateTime& value, IntlMemo& intl);
std::string date_time_fallback_text(const FluentDateTime& value);

// Registers NUMBER and DATETIME with the bundle and installs the number
// formatter as its value-formatter hook.
void install_catalog_functions(FluentBundle& bundle);

}  // namespace vuro::fluent
