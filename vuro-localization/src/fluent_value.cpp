/*
 * Keeps Fluent's named arguments and turns them into number formatting options. An argument list
 * is a flat run of name and value pairs searched in order: slot() finds a name or claims the next
 * entry, and the setters write the value there. Entries past the live count stay allocated, so a
 * list filled again reuses their strings. NumberOptions::merge walks such a list and changes just
 * the options it names with a value of the expected kind.
 */
#include <cmath>
#include <limits>

#include "short_text.hpp"
#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent {
namespace {

// A digit count from a number option: negative and NaN read as 0, huge values saturate.
std::size_t count_of(const FluentNumber& number) {
    const double value = number.value;
    if (!(value > 0)) return 0;
    // With a 64-bit size_t the limit rounds up to 2^64 as a double, so what gets past this test
    // fits the cast below, which drops the fraction: 2.7 gives 2.
    if (value >= static_cast<double>(std::numeric_limits<std::size_t>::max()))
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(value);
}

NumberStyle style_named(std::string_view name) {
    if (name == "currency") return NumberStyle::Currency;
    if (name == "percent") return NumberStyle::Percent;
    return NumberStyle::Decimal;
}

CurrencyDisplay currency_display_named(std::string_view name) {
    if (name == "code") return CurrencyDisplay::Code;
    if (name == "name") return CurrencyDisplay::Name;
    return CurrencyDisplay::Symbol;
}

// Replaces the text in the room it has: cheaper than assign, which must
// allow for a text that overlaps its own.
void overwrite(std::string& text, std::string_view with) {
    text.clear();
    text.append(with);
}

}  // namespace

void NumberOptions::merge(const FluentArgs& named) {
    // Views compare their lengths first, where the string's compare with a
    // literal measures and compares it every time.
    for (const auto& [name, value] : named) {
        const std::string_view key = name;
        // The value's kind decides which names are looked at: minimumFractionDigits given as the
        // text "2" is ignored, and so is a currency given as a number.
        if (const auto* text = std::get_if<std::string>(&value)) {
            if (key == "currency")
                currency = *text;
            else if (key == "currencyDisplay")
                currency_display = currency_display_named(*text);
            else if (key == "useGrouping")
                use_grouping = *text != "false";
            else if (key == "style")
                style = style_named(*text);
            else if (key == "type")
                type = *text == "ordinal" ? PluralType::Ordinal : PluralType::Cardinal;
            continue;
        }
        const auto* number = std::get_if<FluentNumber>(&value);
        if (!number) continue;
        if (key == "minimumIntegerDigits")
            minimum_integer_digits = count_of(*number);
        else if (key == "minimumFractionDigits")
            minimum_fraction_digits = count_of(*number);
        else if (key == "maximumFractionDigits")
            maximum_fraction_digits = count_of(*number);
        else if (key == "minimumSignificantDigits")
            minimum_significant_digits = count_of(*number);
        else if (key == "maximumSignificantDigits")
            maximum_significant_digits = count_of(*number);
    }
}

// A claimed entry can still hold the value of its former use, so the caller has to overwrite what
// it gets.
FluentValue& FluentArgs::slot(std::string_view name) {
    for (std::size_t k = 0; k < size_; ++k)
        if (vuro::detail::same_text(entries_[k].first, name)) return entries_[k].second;
    if (size_ < entries_.size()) {
        std::string& key = entries_[size_].first;
        if (!vuro::detail::same_text(key, name)) overwrite(key, name);
    } else {
        entries_.emplace_back(std::string(name), FluentNone{});
    }
    return entries_[size_++].second;
}

void FluentArgs::set(std::string_view name, FluentValue value) { slot(name) = std::move(value); }

// The text must not view this list's own storage, which slot() and overwrite() can change before
// the text is read.
void FluentArgs::set_text(std::string_view name, std::string_view text) {
    FluentValue& value = slot(name);
    if (auto* held = std::get_if<std::string>(&value))
        overwrite(*held, text);
    else
        value.emplace<std::string>(text);
}

// The options start afresh, so a number set over an older one does not inherit its currency or
// digit counts.
void FluentArgs::set_number(std::string_view name, double number) {
    FluentValue& value = slot(name);
    if (auto* held = std::get_if<FluentNumber>(&value))
        *held = FluentNumber{number, {}};
    else
        value.emplace<FluentNumber>(FluentNumber{number, {}});
}

const FluentValue* FluentArgs::get(std::string_view name) const {
    for (std::size_t k = 0; k < size_; ++k)
        if (vuro::detail::same_text(entries_[k].first, name)) return &entries_[k].second;
    return nullptr;
}

}  // namespace vuro::fluent
