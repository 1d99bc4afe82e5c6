// Numbers in text: the value is taken as the decimal of its shortest
// round-trip digits, rounded half to even by the options on that decimal (not
// on the binary float, so 0.125 rounds like the digits "0.125"), and only the
// prepared digits go to the locale's formatter, which adds separators, native
// digits and grouping.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "intl_memo.hpp"
#include "number_text.hpp"
#include "vuro/localization/fluent_functions.hpp"

namespace vuro::fluent {
namespace {

// More fraction digits than ICU shows; such a request falls back to plain text.
constexpr std::int64_t kMaxShownDigits = 999;
// The room a number's text starts with.
constexpr std::size_t kNumberRoom = 24;

class Decimal {
public:
    static std::optional<Decimal> from_double(double value) {
        if (!std::isfinite(value)) return std::nullopt;
        Decimal d;
        d.negative_ = std::signbit(value);
        if (d.read_short(std::fabs(value))) return d;
        char buffer[64];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        const std::size_t e = text.find('e');
        for (char c : text.substr(0, e))
            if (c != '.') d.digits_ += c;
        int exponent = 0;
        std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
        d.top_ = exponent;
        d.normalize();
        return d;
    }

    bool negative() const { return negative_; }
    bool is_zero() const { return digits_.empty(); }
    std::int64_t leading_magnitude() const { return is_zero() ? 0 : top_; }

    void multiply_pow10(int power) { top_ += power; }

    // Keeps the digits at `position` and above, rounding half to even.
    void round_half_even(std::int64_t position) {
        if (is_zero()) return;
        const std::int64_t keep = top_ - position + 1;
        if (keep >= static_cast<std::int64_t>(digits_.size())) return;
        if (keep < 0) {
            digits_.clear();
            return;
        }
        const auto k = static_cast<std::size_t>(keep);
        const char first_dropped = digits_[k];
        const bool rest_nonzero = digits_.find_first_not_of('0', k + 1) != std::string::npos;
        const bool last_kept_odd = k > 0 && ((digits_[k - 1] - '0') % 2 == 1);
        const bool up = first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || last_kept_odd));
        digits_.resize(k);
        if (up) increment_last(position);
        normalize();
    }

    // Shows fraction digits down to `position` (trailing zeros).
    void show_down_to(std::int64_t position) { shown_low_ = std::min(shown_low_, position); }
    // Shows at least `count` integer digits (leading zeros).
    void show_integer_digits(std::int64_t count) { integer_digits_ = std::max(integer_digits_, count); }

    std::int64_t fraction_digits() const {
        std::int64_t low = shown_low_;
        if (!is_zero()) low = std::min(low, top_ - static_cast<std::int64_t>(digits_.size()) + 1);
        return std::max<std::int64_t>(0, -low);
    }
    std::int64_t integer_digits() const { return integer_digits_; }

    // ASCII digits with a point and the shown fraction digits, without
    // leading zeros beyond one ("-0.50", "1234").
    std::string plain() const {
        std::string out;
        if (negative_) out += '-';
        const std::int64_t high = std::max<std::int64_t>(0, is_zero() ? 0 : top_);
        const std::int64_t low = -fraction_digits();
        for (std::int64_t magnitude = high; magnitude >= low; --magnitude) {
            if (magnitude == -1) out += '.';
            out += digit_at(magnitude);
        }
        return out;
    }

private:
    // Takes the digits of a magnitude that some decimal of at most fifteen
    // significant digits reads as, which then is its shortest round-trip
    // decimal: no other decimal of so few digits reads as the same double,
    // and one of fewer fraction digits would have been met first. Counts
    // and sizes read so mostly, and they need no search for the shortest
    // digits.
    bool read_short(double magnitude) {
        if (magnitude == 0) return true;
        constexpr double kLimit = 1e15;
        for (int k = 0; k < static_cast<int>(std::size(kPowersOfTen)); ++k) {
            const double power = kPowersOfTen[k];
            const double scaled = magnitude * power;
            if (scaled >= kLimit) return false;
            const double whole = std::nearbyint(scaled);
            if (whole / power != magnitude) continue;
            char buffer[24];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(whole)).ptr;
            digits_.assign(buffer, end);
            top_ = static_cast<std::int64_t>(end - buffer) - 1 - k;
            normalize();
            return true;
        }
        return false;
    }

    // The powers of ten that doubles hold exactly.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    bool negative_ = false;
    std::string digits_;    // no leading or trailing zeros; empty for zero
    std::int64_t top_ = 0;  // magnitude of digits_[0]
    std::int64_t shown_low_ = 0;
    std::int64_t integer_digits_ = 1;

    char digit_at(std::int64_t magnitude) const {
        const std::int64_t index = top_ - magnitude;
        if (is_zero() || index < 0 || index >= static_cast<std::int64_t>(digits_.size())) return '0';
        return digits_[static_cast<std::size_t>(index)];
    }

    void increment_last(std::int64_t position) {
        if (digits_.empty()) {
            digits_.assign(1, '1');
            top_ = position;
            return;
        }
        std::size_t k = digits_.size();
        while (k > 0 && digits_[k - 1] == '9') {
            digits_[k - 1] = '0';
            --k;
        }
        if (k == 0) {
            // Every digit was 9: the carry leaves a single 1 one place higher.
            digits_.assign(1, '1');
            ++top_;
        } else {
            ++digits_[k - 1];
        }
    }

    void normalize() {
        while (!digits_.empty() && digits_.back() == '0') digits_.pop_back();
        const std::size_t lead = digits_.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits_.clear();
            return;
        }
        digits_.erase(0, lead);
        top_ -= static_cast<std::int64_t>(lead);
    }
};

std::int64_t clamp_count(std::size_t count) {
    return static_cast<std::int64_t>(std::min<std::size_t>(count, kMaxShownDigits + 1));
}

void apply_precision(Decimal& d, const NumberOptions& o) {
    const bool percent = o.style == NumberStyle::Percent;
    if (o.minimum_significant_digits || o.maximum_significant_digits) {
        const std::int64_t m = d.leading_magnitude();
        if (o.maximum_significant_digits)
            d.round_half_even(m - std::max<std::int64_t>(clamp_count(*o.maximum_significant_digits), 1) + 1);
        if (o.minimum_significant_digits)
            d.show_down_to(m - std::max<std::int64_t>(clamp_count(*o.minimum_significant_digits), 1) + 1);
        return;
    }
    const std::size_t min = o.minimum_fraction_digits.value_or(0);
    const std::size_t max =
        o.maximum_fraction_digits ? *o.maximum_fraction_digits : (percent ? min : std::max<std::size_t>(min, 3));
    d.round_half_even(-static_cast<std::int64_t>(std::min<std::size_t>(max, 20)));
    d.show_down_to(-static_cast<std::int64_t>(std::min<std::size_t>(min, 20)));
}

std::string locale_decimal_text(const Decimal& d, bool grouping, IntlMemo& intl) {
    std::string plain = d.plain();
    const std::int64_t fraction = d.fraction_digits();
    const std::int64_t integer = d.integer_digits();
    if (fraction > kMaxShownDigits || integer > kMaxShownDigits) return plain;
    auto text = intl.decimal_text(plain, grouping, static_cast<int>(fraction), static_cast<int>(integer));
    return text ? std::move(*text) : plain;
}

bool has_arabic_indic_digit(std::string_view text) {
    // U+0660 to U+0669 are D9 A0 to D9 A9 in UTF-8.
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
        const auto lead = static_cast<unsigned char>(text[k]);
        const auto next = static_cast<unsigned char>(text[k + 1]);
        if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) return true;
    }
    return false;
}

std::string place_percent(std::string number, std::string_view locale_text) {
    const std::size_t cut = locale_text.find_first_of("-_");
    const std::string_view language = locale_text.substr(0, cut);
    std::string_view region;
    if (cut != std::string_view::npos) {
        const std::string_view rest = locale_text.substr(cut + 1);
        const std::string_view next = rest.substr(0, rest.find_first_of("-_"));
        if (next.size() == 2) region = next;
    }
    if (has_arabic_indic_digit(number)) return number + "\u066A";
    if (language == "fr") return number + (region == "CH" ? "%" : "\u202F%");
    if (language == "de" && (region == "CH" || region == "LI")) return number + "%";
    static constexpr std::string_view kSpaced[] = {"de", "es", "ca", "sv", "nb", "nn",
                                                   "no", "da", "fi", "ru", "cs", "sk"};
    if (std::find(std::begin(kSpaced), std::end(kSpaced), language) != std::end(kSpaced)) return number + "\u00A0%";
    if (language == "tr") return "%" + number;
    if (language == "eu") return "%\u00A0" + number;
    return number + "%";
}

std::optional<double> parse_decimal(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || digits[0] == '+') return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ptr != digits.data() + digits.size()) return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity and underflow as zero, like strtod.
        const std::string copy(digits);
        return std::strtod(copy.c_str(), nullptr);
    }
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

// A whole number whose text no option other than grouping changes; the memo
// remembers such texts, since counters in texts repeat the same few values.
std::optional<std::int64_t> rememberable_whole(const FluentNumber& number) {
    const NumberOptions& o = number.options;
    const double v = number.value;
    const bool options_neutral = o.style != NumberStyle::Percent && !o.minimum_integer_digits &&
                                 !o.minimum_fraction_digits && !o.minimum_significant_digits &&
                                 !o.maximum_significant_digits;
    if (!options_neutral || v != std::floor(v) || std::fabs(v) >= 1e15 || (v == 0 && std::signbit(v)))
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::string number_plain_text(const FluentNumber& number) {
    std::string text;
    const double value = number.value;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        text = Decimal::from_double(value)->plain();
    }
    const std::size_t wanted = std::min<std::size_t>(number.options.minimum_fraction_digits.value_or(0), 20);
    if (wanted == 0) return text;
    const std::size_t point = text.find('.');
    const std::size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
    if (point == std::string::npos) text += '.';
    if (have < wanted) text.append(wanted - have, '0');
    return text;
}

namespace detail {

void append_number_text(vuro::detail::TextSink& out, const FluentNumber& number, IntlMemo& intl) {
    const NumberOptions& o = number.options;
    const auto whole = rememberable_whole(number);
    if (whole) {
        if (const std::string* text = intl.remembered_integer_text(o.use_grouping, *whole)) {
            out.put(*text);
            return;
        }
        if (*whole >= 0 && (*whole < 1000 || !o.use_grouping) && intl.shows_ascii_digits()) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, *whole).ptr;
            out.put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
            return;
        }
    }
    auto decimal = Decimal::from_double(number.value);
    if (!decimal) {
        out.put(number_plain_text(number));
        return;
    }
    if (o.style == NumberStyle::Percent) decimal->multiply_pow10(2);
    apply_precision(*decimal, o);
    if (o.minimum_integer_digits && *o.minimum_integer_digits != 0)
        decimal->show_integer_digits(static_cast<std::int64_t>(std::min<std::size_t>(*o.minimum_integer_digits, 21)));
    std::string text = locale_decimal_text(*decimal, o.use_grouping, intl);
    if (o.style == NumberStyle::Percent) text = place_percent(std::move(text), intl.locale_text());
    if (whole) intl.remember_integer_text(o.use_grouping, *whole, text);
    out.put(text);
}

}  // namespace detail

std::optional<std::string> format_number_value(const FluentValue& value, IntlMemo& intl) {
    const auto* number = std::get_if<FluentNumber>(&value);
    if (!number) return std::nullopt;
    std::string text(kNumberRoom, '\0');
    vuro::detail::TextSink sink(text);
    detail::append_number_text(sink, *number, intl);
    sink.finish();
    return text;
}

FluentValue number_function(std::span<const FluentValue> positional, const FluentArgs& named) {
    if (positional.empty()) return FluentError{};
    FluentNumber number;
    if (const auto* text = std::get_if<std::string>(&positional[0])) {
        const auto parsed = parse_decimal(*text);
        if (!parsed) return FluentError{};
        number.value = *parsed;
    } else if (const auto* given = std::get_if<FluentNumber>(&positional[0])) {
        number = *given;
    } else {
        return FluentError{};
    }
    number.options.merge(named);
    return number;
}

}  // namespace vuro::fluent
