// The per-bundle locale services: plural rules for selectors, and the memos of
// decimal, plural-digit and date-time formatters. Everything is made on first use and kept,
// including the finding that no formatter can be made for the locale.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include "vuro/localization/fluent_value.hpp"

namespace vuro::fluent {

enum class PluralCategory : std::uint8_t { Zero, One, Two, Few, Many, Other };

// The category a variant key names, or nothing for other keys.
std::optional<PluralCategory> plural_category_named(std::string_view key);

class IntlMemo {
public:
    // `locale_text` is the bundle's language identifier as text.
    explicit IntlMemo(std::string locale_text);
    ~IntlMemo();

    const std::string& locale_text() const { return locale_text_; }
    // The locale shows ASCII digits in every region, so that a whole number
    // below a thousand is its digits alone, and needs none of the locale's
    // number data, whose first use maps about a megabyte of ICU's code and
    // tables.
    bool shows_ascii_digits() const { return ascii_digits_; }

    PluralCategory plural_category(const FluentNumber& number);

    // The locale's text of `plain`, a decimal in ASCII digits with "-" and
    // "." as a decimal of `fraction_digits` fraction digits is written
    // ("-1234.50"), shown with those fraction digits and at least
    // `integer_digits` integer digits; nothing when the locale does not parse
    // or has no data, or ICU fails.
    std::optional<std::string> decimal_text(std::string_view plain, bool grouping, int fraction_digits,
                                            int integer_digits);

    // Remembered texts of whole numbers shown without options, bounded in
    // count: counters in texts repeat the same few values.
    const std::string* remembered_integer_text(bool grouping, std::int64_t value) const;
    void remember_integer_text(bool grouping, std::int64_t value, const std::string& text);

    // The formatter for a date key and a time key (a style plus 1, or 0 for
    // a hidden half); null when none can be made.
    const icu::DateFormat* date_time_formatter(int date_key, int time_key);

private:
    const icu::Locale* locale();
    icu::PluralRules* rules(PluralType type);
    // The digits plural rules read for a number shown with at least
    // `fraction_digits` fraction digits; made once per count, as making an
    // ICU formatter costs far more than using one.
    const icu::number::LocalizedNumberFormatter& shown_fraction_formatter(int fraction_digits);

    std::string locale_text_;
    bool ascii_digits_;
    bool locale_resolved_ = false;
    std::optional<icu::Locale> locale_;
    std::array<std::unique_ptr<icu::PluralRules>, 2> rules_;
    std::array<std::unordered_map<std::int64_t, PluralCategory>, 2> integer_categories_;
    // Categories of numbers shown with fraction digits, by the value's bits
    // and the count of digits: finding one takes a formatting pass of ICU's.
    struct ShownNumber {
        std::uint64_t bits;
        int fraction_digits;
        friend bool operator==(const ShownNumber&, const ShownNumber&) = default;
    };
    struct ShownNumberHash {
        std::size_t operator()(const ShownNumber& n) const;
    };
    std::array<std::unordered_map<ShownNumber, PluralCategory, ShownNumberHash>, 2> shown_categories_;
    std::array<std::unordered_map<std::int64_t, std::string>, 2> integer_texts_;
    // ICU's text of a decimal with the digits taken out: the runs of text
    // between digits, one run more than digits.
    struct DigitTemplate {
        std::string runs;
        std::vector<std::uint32_t> run_ends;  // where each run ends in `runs`
    };
    // A formatter with the templates of the shapes it has written: ICU's
    // text of a decimal depends on its sign, its count of integer digits and
    // whether it is zero, and on its digits only as they are shown, so a
    // template, once checked against ICU, writes every decimal of its shape.
    // A shape whose template failed the check stays with ICU.
    struct DecimalFormat {
        icu::number::LocalizedNumberFormatter icu;
        int fraction_digits;
        int integer_digits;
        std::unordered_map<std::uint32_t, std::optional<DigitTemplate>> templates;
    };
    DecimalFormat* decimal_format(bool grouping, int fraction_digits, int integer_digits);
    const std::array<std::string, 10>* digit_glyphs();
    std::optional<DigitTemplate> make_template(const DecimalFormat& format, bool negative, bool zero,
                                               std::size_t integer_count);
    // `plain` written with the template; nothing when its count of digits
    // is not the template's.
    static std::optional<std::string> write_with(const DigitTemplate& shape, const std::array<std::string, 10>& glyphs,
                                                 std::string_view plain);

    std::map<std::tuple<bool, int, int>, std::optional<DecimalFormat>> decimal_;
    bool glyphs_resolved_ = false;
    std::optional<std::array<std::string, 10>> glyphs_;
    std::map<int, icu::number::LocalizedNumberFormatter> shown_fraction_;
    std::map<std::pair<int, int>, std::unique_ptr<icu::DateFormat>> date_time_;
};

}  // namespace vuro::fluent
