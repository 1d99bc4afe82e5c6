#include <cmath>
#include <limits>

#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent {
namespace {

// A digit count from a number option: negative and NaN read as 0, huge values saturate.
std::size_t count_of(const FluentNumber& number) {
    const double value = number.value;
    if (!(value > 0)) return 0;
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

}  // namespace

void NumberOptions::merge(const FluentArgs& named) {
    for (const auto& [key, value] : named) {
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

void FluentArgs::set(std::string_view name, FluentValue value) {
    for (auto& [key, existing] : entries_) {
        if (key == name) {
            existing = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(name), std::move(value));
}

const FluentValue* FluentArgs::get(std::string_view name) const {
    for (const auto& [key, value] : entries_)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace vuro::fluent
