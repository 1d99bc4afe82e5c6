// DATETIME: builds a date-time value from text or from seconds since 1970,
// and turns such a value into text for a bundle's locale.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "icu_support.hpp"
#include "intl_memo.hpp"
#include "number_text.hpp"
#include "vuro/base/civil_date.hpp"
#include "vuro/base/text.hpp"
#include "vuro/localization/fluent_functions.hpp"

namespace vuro::fluent {
namespace {

// A field of exactly `width` ASCII digits.
std::optional<unsigned> fixed_digits(std::string_view part, std::size_t width) {
    // The exact width keeps the sum small enough not to overflow and rejects short fields: "5" is
    // no two-digit month.
    if (part.size() != width) return std::nullopt;
    unsigned value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// Gives at least one part, and empty parts are kept: "2024-" yields "2024" and "". The parts are
// views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<CalendarDate> read_date(std::string_view text) {
    const auto parts = split(text, '-');
    if (parts.size() != 3) return std::nullopt;
    const auto year = fixed_digits(parts[0], 4);
    const auto month = fixed_digits(parts[1], 2);
    const auto day = fixed_digits(parts[2], 2);
    // The day is checked against 31 only, whatever the month. "2024-02-31" is read here, and
    // date_time_text later shows it in the fixed form.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return CalendarDate{static_cast<std::int32_t>(*year), static_cast<std::uint8_t>(*month),
                        static_cast<std::uint8_t>(*day)};
}

std::optional<ClockTime> read_time(std::string_view text) {
    const auto parts = split(text, ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto hour = fixed_digits(parts[0], 2);
    const auto minute = fixed_digits(parts[1], 2);
    // Missing seconds count as 0, while seconds that are present but malformed fail the whole
    // time: in "14:30:15Z" the last field has three characters.
    const auto second = parts.size() == 3 ? fixed_digits(parts[2], 2) : std::optional<unsigned>(0);
    if (!hour || !minute || !second || *hour >= 24 || *minute >= 60 || *second >= 60) return std::nullopt;
    return ClockTime{static_cast<std::uint8_t>(*hour), static_cast<std::uint8_t>(*minute),
                     static_cast<std::uint8_t>(*second)};
}

std::optional<FluentDateTime> read_date_time(std::string_view text) {
    FluentDateTime value;
    // A "T" or a blank means both halves are required, so "2024-05-06T" fails on its empty time.
    // Without one, a "-" marks a date and anything else is tried as a time.
    const std::size_t split_at = text.find_first_of("T ");
    if (split_at != std::string_view::npos) {
        value.date = read_date(text.substr(0, split_at));
        value.time = read_time(text.substr(split_at + 1));
        if (!value.date || !value.time) return std::nullopt;
    } else if (text.find('-') != std::string_view::npos) {
        value.date = read_date(text);
        if (!value.date) return std::nullopt;
    } else {
        value.time = read_time(text);
        if (!value.time) return std::nullopt;
    }
    return value;
}

// Drops the fraction toward zero, so -0.5 becomes 0, and limits the result to the 64-bit range,
// outside which the cast is undefined. NaN would pass both tests; datetime_function turns
// non-finite numbers away first.
std::int64_t saturating_seconds(double value) {
    const double whole = std::trunc(value);
    if (whole >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (whole <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

FluentDateTime from_epoch_seconds(double value) {
    const CivilTime civil = civil_from_seconds(saturating_seconds(value));
    // The largest 64-bit second count lies some 292 billion years ahead, far more than the 32-bit
    // year field holds, so the year is limited before it is narrowed.
    const auto year = std::clamp<std::int64_t>(civil.date.year, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
    FluentDateTime out;
    out.date = CalendarDate{static_cast<std::int32_t>(year), static_cast<std::uint8_t>(civil.date.month),
                            static_cast<std::uint8_t>(civil.date.day)};
    out.time = ClockTime{static_cast<std::uint8_t>(civil.hour), static_cast<std::uint8_t>(civil.minute),
                         static_cast<std::uint8_t>(civil.second)};
    return out;
}

// NotGiven leaves the default style in force, whereas Hidden, from the option "none", suppresses
// that half.
enum class StyleChoice { NotGiven, Hidden, Long, Medium, Short };

StyleChoice style_option(const FluentArgs& named, std::string_view name) {
    const FluentValue* value = named.get(name);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    // An option that is absent or not a string counts as not given, as does an unknown word
    // further down. "full" has no style of its own and shares Long.
    if (!text) return StyleChoice::NotGiven;
    if (*text == "full" || *text == "long") return StyleChoice::Long;
    if (*text == "medium") return StyleChoice::Medium;
    if (*text == "short") return StyleChoice::Short;
    if (*text == "none") return StyleChoice::Hidden;
    return StyleChoice::NotGiven;
}

std::optional<DateTimeStyle> chosen_style(bool present, StyleChoice choice, DateTimeStyle fallback) {
    // A half the value lacks gets no style even when one is asked for: timeStyle "short" on
    // "2024-05-06" adds no time.
    if (!present || choice == StyleChoice::Hidden) return std::nullopt;
    switch (choice) {
        case StyleChoice::Long: return DateTimeStyle::Long;
        case StyleChoice::Medium: return DateTimeStyle::Medium;
        case StyleChoice::Short: return DateTimeStyle::Short;
        default: return fallback;
    }
}

// Shifts the styles up by one so that 0 can stand for a hidden half: Long is 1, Medium 2 and Short
// 3.
int style_key(const std::optional<DateTimeStyle>& style) { return style ? static_cast<int>(*style) + 1 : 0; }

}  // namespace

FluentValue datetime_function(std::span<const FluentValue> positional, const FluentArgs& named) {
    if (positional.empty()) return FluentError{};
    const FluentValue& argument = positional[0];
    FluentDateTime value;
    if (const auto* text = std::get_if<std::string>(&argument)) {
        auto read = read_date_time(trim_white_space(*text));
        // Returns the argument itself, with the white space that was trimmed only for reading.
        if (!read) return argument;
        value = *read;
    } else if (const auto* number = std::get_if<FluentNumber>(&argument)) {
        if (!std::isfinite(number->value)) return argument;
        value = from_epoch_seconds(number->value);
    } else {
        return argument;
    }
    // With no options, "2024-05-06" gets a medium date and no time style, while a number carries
    // both halves and gets a medium date with a short time.
    value.date_style = chosen_style(value.date.has_value(), style_option(named, "dateStyle"), DateTimeStyle::Medium);
    value.time_style = chosen_style(value.time.has_value(), style_option(named, "timeStyle"), DateTimeStyle::Short);
    return value;
}

std::string date_time_fallback_text(const FluentDateTime& value) {
    std::string out;
    if (value.date) out = fmt::format("{:04}-{:02}-{:02}", value.date->year, value.date->month, value.date->day);
    if (value.time) {
        if (value.date) out += ' ';
        out += fmt::format("{:02}:{:02}", value.time->hour, value.time->minute);
        if (value.time->second != 0) out += fmt::format(":{:02}", value.time->second);
    }
    return out;
}

std::string date_time_text(const FluentDateTime& value, IntlMemo& intl) {
    const icu::DateFormat* formatter =
        intl.date_time_formatter(style_key(value.date_style), style_key(value.time_style));
    if (!formatter) return date_time_fallback_text(value);
    // The formatter needs a complete instant, so a missing half is filled in with 1970-01-01 or
    // midnight.
    const CalendarDate date = value.date.value_or(CalendarDate{});
    const ClockTime time = value.time.value_or(ClockTime{});
    // The month is tested before days_in_month is called, so that function only sees 1 to 12. A
    // second of 60 is let through here, although read_time stops at 59.
    const bool valid = date.month >= 1 && date.month <= 12 && date.day >= 1 &&
                       date.day <= days_in_month(date.year, date.month) && time.hour <= 23 && time.minute <= 59 &&
                       time.second <= 60;
    if (!valid) return date_time_fallback_text(value);
    const auto instant = vuro::detail::udate_for(date.year, date.month, date.day, time.hour, time.minute, time.second);
    if (!instant) return date_time_fallback_text(value);
    icu::UnicodeString text;
    formatter->format(*instant, text);
    return vuro::detail::to_utf8(text);
}

// parse_entry calls this on each new bundle before adding the parsed resource.
void install_catalog_functions(FluentBundle& bundle) {
    bundle.set_formatter(detail::catalog_number_formatter());
    bundle.add_function("NUMBER", FluentFunction(&number_function));
    bundle.add_function("DATETIME", FluentFunction(&datetime_function));
}

}  // namespace vuro::fluent
