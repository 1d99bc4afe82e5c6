// Values that flow through message formatting: strings, numbers with their
// formatting options, date-times (the one custom value, made by DATETIME),
// none, and the error value a failing function returns. Arguments are an
// ordered list of named values in which a later name replaces an earlier one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vuro::fluent {

class FluentArgs;

enum class NumberStyle : std::uint8_t { Decimal, Currency, Percent };
enum class CurrencyDisplay : std::uint8_t { Symbol, Code, Name };
enum class PluralType : std::uint8_t { Cardinal, Ordinal };

struct NumberOptions {
    NumberStyle style = NumberStyle::Decimal;
    std::optional<std::string> currency;
    CurrencyDisplay currency_display = CurrencyDisplay::Symbol;
    bool use_grouping = true;
    PluralType type = PluralType::Cardinal;
    std::optional<std::size_t> minimum_integer_digits;
    std::optional<std::size_t> minimum_fraction_digits;
    std::optional<std::size_t> maximum_fraction_digits;
    std::optional<std::size_t> minimum_significant_digits;
    std::optional<std::size_t> maximum_significant_digits;

    // Applies NUMBER's named options: strings for style, currency,
    // currencyDisplay, useGrouping ("false" turns it off) and type; numbers
    // for the digit counts. Options of the wrong kind or name are ignored.
    void merge(const FluentArgs& named);

    friend bool operator==(const NumberOptions&, const NumberOptions&) = default;
};

struct FluentNumber {
    double value = 0;
    NumberOptions options;

    friend bool operator==(const FluentNumber&, const FluentNumber&) = default;
};

enum class DateTimeStyle : std::uint8_t { Long = 0, Medium = 1, Short = 2 };

struct CalendarDate {
    std::int32_t year = 1970;
    std::uint8_t month = 1;  // 1 to 12
    std::uint8_t day = 1;    // 1 to 31
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct ClockTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// A calendar date and clock time without a time zone, with how each is shown;
// an absent style hides its half.
struct FluentDateTime {
    std::optional<CalendarDate> date;
    std::optional<ClockTime> time;
    std::optional<DateTimeStyle> date_style;
    std::optional<DateTimeStyle> time_style;
    friend bool operator==(const FluentDateTime&, const FluentDateTime&) = default;
};

struct FluentNone {
    friend bool operator==(FluentNone, FluentNone) = default;
};
struct FluentError {
    friend bool operator==(FluentError, FluentError) = default;
};

using FluentValue = std::variant<std::string, FluentNumber, FluentDateTime, FluentNone, FluentError>;

inline FluentValue fluent_number(double value) { return FluentNumber{value, {}}; }

// A number literal's value: the digits written after its point are shown.
inline FluentNumber fluent_number_literal(double value, std::size_t fraction_digits) {
    FluentNumber number{value, {}};
    if (fraction_digits > 0) number.options.minimum_fraction_digits = fraction_digits;
    return number;
}

class FluentArgs {
public:
    // Enters a value under a name; a name entered again keeps its place and
    // takes the new value.
    void set(std::string_view name, FluentValue value);
    // As set with a text or a plain number, assigned into the entry's value
    // where it holds one of the kind already: a text then reuses its room.
    void set_text(std::string_view name, std::string_view text);
    void set_number(std::string_view name, double value);
    const FluentValue* get(std::string_view name) const;
    void reserve(std::size_t count) { entries_.reserve(count); }
    // Removes every value and keeps the room they took: the entries stay
    // made, and later values are assigned into them.
    void clear() { size_ = 0; }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.begin() + static_cast<std::ptrdiff_t>(size_); }

private:
    // The value under `name`, entered when absent; a reused entry still
    // holds a value from before the last clear.
    FluentValue& slot(std::string_view name);

    // The first `size_` entries are the list; the rest wait to be reused.
    std::vector<std::pair<std::string, FluentValue>> entries_;
    std::size_t size_ = 0;
};

}  // namespace vuro::fluent
