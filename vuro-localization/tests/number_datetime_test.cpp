// NUMBER, DATETIME and the number formatter hook: rounding, padding, grouping,
// percent placement per locale, date-time values and their fallback texts.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "fluent_test_support.hpp"

namespace vuro::fluent {
namespace number_datetime_test {
namespace {

using testing::bundle_of;
using testing::format;

// Each row becomes a one-message bundle in its own locale: the placeable is the whole pattern of
// "a", v reaches it as $v, and the formatted text must equal expected byte for byte. Rows whose
// pattern holds its own literal leave v at 0, since nothing reads it.
struct NumberCase {
    const char* locale;
    const char* placeable;  // the pattern of message "a"; $v is the value
    double v;
    const char* expected;
};

// Ties round to the even neighbour: 2.5 without fraction digits gives 2, 3.5 gives 4, and a
// percentage of 12.5 gives 12%. Rounding comes before grouping, so 999.5 becomes 1,000. When the
// minimum of fraction digits exceeds the maximum, the maximum still rounds and the minimum then
// pads: 1.25 becomes 1.2, then 1.200. Significant digits win over fraction digits, so 1.5 with at
// least four of them is 1.500 despite a maximum of 0 fraction digits.
TEST(NumberFormat, PartsRoundingPaddingAndGrouping) {
    // A text argument must be a number from its first character on, so " 12" ends as the error
    // text, while a plus sign and an exponent are accepted. A negative value that rounds to
    // nothing keeps its sign, as -0.0004 does. The "xx" rows cover a locale without data: a
    // decimal point, no grouping and a bare percent sign.
    const NumberCase cases[] = {
        {"en", "{NUMBER(\"12.5\")}", 0, "12.5"},
        {"en", "{NUMBER(\" 12\")}", 0, "{NUMBER()}"},
        {"en", "{NUMBER(\"NaN\")}", 0, "NaN"},
        {"en", "{NUMBER(\"-inf\")}", 0, "-inf"},
        {"en", "{NUMBER(\"+1e3\")}", 0, "1,000"},
        {"en", "{NUMBER($v, style: \"percent\")}", 0.125, "12%"},
        {"en", "{NUMBER($v, style: \"percent\", maximumFractionDigits: 1)}", 0.125, "12.5%"},
        {"en", "{NUMBER($v)}", 1.23456, "1.235"},
        {"en", "{NUMBER($v, minimumFractionDigits: 2)}", 2.5, "2.50"},
        {"en", "{NUMBER($v, minimumIntegerDigits: 3)}", 7, "007"},
        {"en", "{$v}", 1234567.891, "1,234,567.891"},
        {"en", "{NUMBER($v, useGrouping: \"false\")}", 1234567, "1234567"},
        {"en", "{NUMBER($v, maximumFractionDigits: 2)}", 0.125, "0.12"},
        {"en", "{NUMBER($v, maximumFractionDigits: 2)}", 0.135, "0.14"},
        {"en", "{NUMBER($v, maximumFractionDigits: 0)}", 2.5, "2"},
        {"en", "{NUMBER($v, maximumFractionDigits: 0)}", 3.5, "4"},
        {"en", "{NUMBER($v, maximumFractionDigits: 0)}", 999.5, "1,000"},
        {"en", "{NUMBER($v, minimumFractionDigits: 3, maximumFractionDigits: 1)}", 1.25, "1.200"},
        {"en", "{NUMBER($v, maximumSignificantDigits: 2)}", 1234.5, "1,200"},
        {"en", "{NUMBER($v, maximumSignificantDigits: 2)}", 9.99, "10"},
        {"en", "{NUMBER($v, maximumSignificantDigits: 3)}", 0.0012345, "0.00123"},
        {"en", "{NUMBER($v, minimumSignificantDigits: 4, maximumFractionDigits: 0)}", 1.5, "1.500"},
        {"en", "{NUMBER($v, style: \"currency\", currency: \"EUR\")}", 3.5, "3.5"},
        {"en", "{1.50} {-0.5}", 0, "1.50 -0.5"},
        {"en", "{$v}", 1e21, "1,000,000,000,000,000,000,000"},
        {"en", "{$v}", -0.0004, "-0"},
        {"de", "{$v}", 1234.5, "1.234,5"},
        {"xx", "{NUMBER($v, style: \"percent\")}", 0.125, "12%"},
        {"xx", "{$v}", 1234.5678, "1234.568"},
        {"fr-FR", "{NUMBER($v, style: \"percent\")}", 0.5, "50\u202F%"},
        {"fr-CH", "{NUMBER($v, style: \"percent\")}", 0.5, "50%"},
        {"tr", "{NUMBER($v, style: \"percent\")}", 0.5, "%50"},
        {"de", "{NUMBER($v, style: \"percent\")}", 0.5, "50\u00A0%"},
        {"de-CH", "{NUMBER($v, style: \"percent\")}", 0.5, "50%"},
        {"eu", "{NUMBER($v, style: \"percent\")}", 0.5, "%\u00A050"},
        {"ar", "{NUMBER($v, style: \"percent\")}", 0.5, "\u0665\u0660\u066A"},
        {"ja", "{NUMBER($v, style: \"percent\")}", 0.5, "50%"},
    };
    for (const auto& c : cases) {
        // All rows share one expectation, so the trace is what tells which locale and pattern
        // failed.
        SCOPED_TRACE(std::string(c.locale) + " " + c.placeable);
        FluentArgs args;
        args.set("v", fluent_number(c.v));
        const auto bundle = bundle_of(std::string("a = ") + c.placeable + "\n", c.locale, false);
        EXPECT_EQ(format(bundle, "a", &args).text, c.expected);
    }
}

// Small whole numbers skip ICU where the locale's digits are plain ASCII; in
// every locale the text is still the one ICU's own formatter gives.
TEST(NumberFormat, SmallWholeNumbersReadAsIcuWritesThem) {
    // "en-u-nu-arab" is English with Arabic-Indic digits requested through the tag, so the
    // language alone can't decide whether digits are ASCII. "EN-gb" checks a tag that isn't in
    // canonical letter case.
    const char* locales[] = {"en", "en-US", "en-IN", "de-CH", "fr-CA",   "es-419",       "pt-BR", "ru", "zh-CN",
                             "ja", "ko",    "tr",    "hi",    "ar",      "ar-EG",        "ar-MA", "fa", "bn",
                             "mr", "my",    "ne",    "ur-IN", "zh-Hant", "en-u-nu-arab", "EN-gb"};
    // 999 and 1000 lie on either side of the first grouping separator, and 123456 shows groups of
    // differing size, such as 1,23,456 in en-IN.
    const double values[] = {0, 7, 42, 999, 1000, 123456};
    for (const char* locale : locales) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icu_locale = icu::Locale::forLanguageTag(locale, status);
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        // One bundle serves all values of a locale, so whatever it keeps from one number is in
        // place when the next is formatted.
        const auto bundle = bundle_of("a = {$v} {NUMBER($v, useGrouping: \"false\")}\n", locale, false);
        for (const double v : values) {
            SCOPED_TRACE(std::string(locale) + " " + std::to_string(v));
            // toUTF8String appends to its target, so both strings must start empty for each value.
            std::string grouped, plain;
            icu::number::NumberFormatter::withLocale(icu_locale)
                .formatDouble(v, status)
                .toTempString(status)
                .toUTF8String(grouped);
            icu::number::NumberFormatter::withLocale(icu_locale)
                .grouping(UNUM_GROUPING_OFF)
                .formatDouble(v, status)
                .toTempString(status)
                .toUTF8String(plain);
            // ICU calls do nothing once the status holds a failure, so this single check covers
            // both chains above.
            ASSERT_TRUE(U_SUCCESS(status));
            FluentArgs args;
            args.set("v", fluent_number(v));
            EXPECT_EQ(format(bundle, "a", &args).text, grouped + " " + plain);
        }
    }
}

// Decimals are written from templates of ICU's texts, one per sign, count
// of integer digits and zero; every shape, met first or again, with any
// digits, must read as ICU's own formatter writes it.
TEST(NumberFormat, DecimalsReadAsIcuWritesThem) {
    // The digits asked for by the "nu" tags take two bytes each in UTF-8 for Arabic-Indic and
    // three for Thai and Chinese, so a digit's place in the text is not its byte offset.
    const char* locales[] = {"en",
                             "en-IN",
                             "de",
                             "de-CH",
                             "fr",
                             "es",
                             "pl",
                             "ru",
                             "hi",
                             "ar",
                             "ar-EG",
                             "fa",
                             "bn",
                             "mr",
                             "my",
                             "he",
                             "th-TH-u-nu-thai",
                             "zh-u-nu-hanidec",
                             "en-u-nu-arab",
                             "sw"};
    // 1234.5 and 9876.25 share sign and integer length but no digits in the same place, so a
    // template made for the first must take the digits of the second; the negative pair does the
    // same. 0 and -0.0 differ only in sign. Each value is a multiple of a quarter, which a double
    // holds exactly and two fraction digits write in full, so rounding plays no part.
    const double values[] = {1234.5,      9876.25, -1234.5, -9876.25,   0.5,  -0.25, 0,          -0.0,
                             12345678.75, 7.5,     10000.5, -100000.25, 99.5, 100.5, 1e14 + 0.5, 123456789012.5};
    for (const char* locale : locales) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icu_locale = icu::Locale::forLanguageTag(locale, status);
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        const auto bundle = bundle_of(
            "a = {NUMBER($v, minimumFractionDigits: 2)} {NUMBER($v, minimumFractionDigits: 2, useGrouping: "
            "\"false\")}\n",
            locale, false);
        // The second round meets each shape again in the same bundle, when its template may
        // already exist.
        for (int round = 0; round < 2; ++round) {
            for (const double v : values) {
                SCOPED_TRACE(std::string(locale) + " " + std::to_string(v));
                std::string grouped, plain;
                // NUMBER allows three fraction digits by default, yet these values need at most
                // two, so exactly two digits here match a minimum of two there.
                const auto formatter = icu::number::NumberFormatter::withLocale(icu_locale)
                                           .precision(icu::number::Precision::fixedFraction(2))
                                           .roundingMode(UNUM_ROUND_HALFEVEN);
                formatter.formatDouble(v, status).toTempString(status).toUTF8String(grouped);
                formatter.grouping(UNUM_GROUPING_OFF).formatDouble(v, status).toTempString(status).toUTF8String(plain);
                ASSERT_TRUE(U_SUCCESS(status));
                FluentArgs args;
                args.set("v", fluent_number(v));
                EXPECT_EQ(format(bundle, "a", &args).text, grouped + " " + plain);
            }
        }
    }
}

// Of the 30 digits requested 21 remain: twenty zeros and the 7. Grouping is off so that the zeros
// stay in one run.
TEST(NumberFormat, IntegerDigitsAreCappedAtTwentyOne) {
    FluentArgs args;
    args.set("v", fluent_number(7));
    const auto bundle = bundle_of("a = {NUMBER($v, minimumIntegerDigits: 30, useGrouping: \"false\")}\n", "en", false);
    EXPECT_EQ(format(bundle, "a", &args).text, std::string(20, '0') + "7");
}

// The same value passes through several option sets in one message, and the plain form returns
// after them. A text remembered by value alone would show here, for instance as 1,000 where 1,234
// belongs.
TEST(NumberFormat, RememberedWholeNumbersKeepTheirOptionsApart) {
    const auto bundle = bundle_of(
        "a = {$v} {NUMBER($v, useGrouping: \"false\")} {NUMBER($v, maximumSignificantDigits: 1)} "
        "{NUMBER($v, minimumFractionDigits: 1)} {$v} {NUMBER($v, style: \"percent\")}\n",
        "en", false);
    FluentArgs args;
    args.set("v", fluent_number(1234));
    EXPECT_EQ(format(bundle, "a", &args).text, "1,234 1234 1,000 1,234.0 1,234 123,400%");
}

TEST(NumberFormat, PlainTextOfNonFiniteValues) {
    EXPECT_EQ(number_plain_text(FluentNumber{std::nan(""), {}}), "NaN");
    NumberOptions padded;
    padded.minimum_fraction_digits = 2;
    // Fraction padding applies to infinity's text as well.
    EXPECT_EQ(number_plain_text(FluentNumber{INFINITY, padded}), "inf.00");
    EXPECT_EQ(number_plain_text(FluentNumber{12.5, padded}), "12.50");
    EXPECT_EQ(number_plain_text(FluentNumber{1e-7, {}}), "0.0000001");
}

// A number's plain text is its shortest round-trip decimal, as the standard
// library writes it below 2^53 (above, it writes every digit of the value);
// values that a short decimal reads as take a quicker way to their digits,
// which must give the same ones.
TEST(NumberFormat, PlainTextIsTheShortestRoundTripDecimal) {
    // The fixed seed yields the same sequence on every run, so a failure can be repeated.
    std::mt19937_64 random(79);
    // 0.1 + 0.2 needs 17 digits (0.30000000000000004) beside its neighbour 0.3, 5e-324 is the
    // smallest positive double, and 9007199254740991 is 2^53 - 1, the last whole number below the
    // limit.
    std::vector<double> values = {
        0.1 + 0.2, 0.3,    1.05,   2.675, 0.135, 9.999999999999999, 999999999999999.9, 123456789012345.6,
        1e15,      1e-300, 5e-324, 4.35,  0.07,  9007199254740991.0};
    // The modulo binds before the shift: a number of up to 17 digits loses 0 to 39 low bits, which
    // varies its length, and is then divided by a power of ten from 10^0 to 10^23.
    for (int n = 0; n < 20000; ++n) {
        // Short decimals, the kind counts and sizes are; then any bits.
        const auto digits = static_cast<double>(random() % 100000000000000000ull >> (random() % 40));
        values.push_back(digits / std::pow(10.0, static_cast<double>(random() % 24)));
        double any;
        const std::uint64_t bits = random();
        std::memcpy(&any, &bits, sizeof any);
        // Random bits can also form infinities and NaN, which have no decimal digits to compare.
        if (std::isfinite(any)) values.push_back(any);
    }
    for (const double value : values) {
        if (std::fabs(value) >= 9007199254740992.0) continue;
        for (const double signed_value : {value, -value}) {
            // In fixed notation 5e-324 takes 326 characters, 327 with a minus sign, so 400 leave
            // room.
            char buffer[400];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, signed_value, std::chars_format::fixed).ptr;
            ASSERT_EQ(number_plain_text(FluentNumber{signed_value, {}}), std::string(buffer, end))
                << std::hexfloat << signed_value;
        }
    }
}

// Calls the function directly, without a bundle, passing each option as a named text argument.
// Another kind of result fails the test but comes back as an empty FluentDateTime, so the caller's
// checks still run instead of std::get throwing.
FluentDateTime call_datetime(FluentValue argument, std::vector<std::pair<std::string, std::string>> options = {}) {
    FluentArgs named;
    for (auto& [name, value] : options) named.set(name, value);
    const FluentValue positional[] = {std::move(argument)};
    const FluentValue result = datetime_function(positional, named);
    EXPECT_TRUE(std::holds_alternative<FluentDateTime>(result));
    return std::holds_alternative<FluentDateTime>(result) ? std::get<FluentDateTime>(result) : FluentDateTime{};
}

TEST(DateTimeFunction, ReadsTextAndChoosesStyles) {
    // Surrounding white space is ignored. A part that is absent gets no style, and a date without
    // options gets Medium.
    const auto date_only = call_datetime(std::string(" 2024-05-06\n"));
    EXPECT_EQ(date_only.date, (CalendarDate{2024, 5, 6}));
    EXPECT_FALSE(date_only.time);
    EXPECT_EQ(date_only.date_style, DateTimeStyle::Medium);
    EXPECT_FALSE(date_only.time_style);

    const auto time_only = call_datetime(std::string("14:30"));
    EXPECT_FALSE(time_only.date);
    EXPECT_EQ(time_only.time, (ClockTime{14, 30, 0}));
    EXPECT_EQ(time_only.time_style, DateTimeStyle::Short);

    // "none" removes the style but keeps the date itself, and "full" is treated as Long.
    const auto both = call_datetime(std::string("2024-05-06T14:30:15"), {{"dateStyle", "none"}, {"timeStyle", "full"}});
    EXPECT_TRUE(both.date);
    EXPECT_FALSE(both.date_style);
    EXPECT_EQ(both.time_style, DateTimeStyle::Long);

    // An unknown style name counts as if the option were not given.
    const auto odd_option = call_datetime(std::string("2024-05-06 14:30"), {{"dateStyle", "huge"}});
    EXPECT_EQ(odd_option.date_style, DateTimeStyle::Medium);

    // The reader accepts day 31 in any month; that the day doesn't exist only matters when the
    // value is formatted.
    EXPECT_EQ(call_datetime(std::string("2024-02-31")).date, (CalendarDate{2024, 2, 31}));
}

TEST(DateTimeFunction, ReadsSecondsSince1970WithoutTimeZone) {
    // The fraction is dropped, so 86399.9 is still the last second of the first day.
    const auto late = call_datetime(fluent_number(86399.9));
    EXPECT_EQ(late.date, (CalendarDate{1970, 1, 1}));
    EXPECT_EQ(late.time, (ClockTime{23, 59, 59}));
    // Days round down, not towards zero: -1 is second 86399 of day -1.
    const auto before = call_datetime(fluent_number(-1));
    EXPECT_EQ(before.date, (CalendarDate{1969, 12, 31}));
    EXPECT_EQ(before.time, (ClockTime{23, 59, 59}));
    // 951782400 is exactly 11016 days of 86400 seconds.
    const auto leap = call_datetime(fluent_number(951782400));  // 2000-02-29
    EXPECT_EQ(leap.date, (CalendarDate{2000, 2, 29}));
}

TEST(DateTimeFunction, PassesUnreadableValuesThrough) {
    const FluentArgs none;
    // Each text breaks one rule of the accepted forms: hour 24, single-digit month and day,
    // fractional seconds, a zone suffix, month 13, a lone number, nothing at all. The argument
    // must come back unchanged.
    for (const char* text : {"2024-05-06 24:00", "2024-5-6", "14:30:00.5", "14:30Z", "2024-13-01", "12", ""}) {
        SCOPED_TRACE(text);
        const FluentValue positional[] = {std::string(text)};
        EXPECT_EQ(datetime_function(positional, none), FluentValue(std::string(text)));
    }
    const FluentValue not_finite[] = {fluent_number(INFINITY)};
    EXPECT_EQ(datetime_function(not_finite, none), not_finite[0]);
    // Without an argument there is nothing to pass through, so the result is an error value.
    EXPECT_EQ(datetime_function({}, none), FluentValue(FluentError{}));
}

TEST(DateTimeFunction, FallbackTexts) {
    // The Long styles leave no mark on the fallback text, which has one fixed form. Seconds appear
    // only when they aren't zero, and the separating space only when both parts are present.
    FluentDateTime value{CalendarDate{2024, 5, 6}, ClockTime{14, 30, 0}, DateTimeStyle::Long, DateTimeStyle::Long};
    EXPECT_EQ(date_time_fallback_text(value), "2024-05-06 14:30");
    value.time->second = 5;
    EXPECT_EQ(date_time_fallback_text(value), "2024-05-06 14:30:05");
    value.date.reset();
    EXPECT_EQ(date_time_fallback_text(value), "14:30:05");
}

TEST(DateTimeFunction, TextInTheBundleLocale) {
    const auto bundle = bundle_of(
        "date = {DATETIME(\"2024-05-06\")}\n"
        "time = {DATETIME(\"14:30\")}\n"
        "seconds = {DATETIME(\"2024-05-06T14:30:15\", dateStyle: \"none\", timeStyle: \"full\")}\n"
        "invalid = {DATETIME(\"2024-02-31\")}\n"
        "early = {DATETIME(\"0500-03-01\", dateStyle: \"short\")}\n"
        "raw = {DATETIME(\"2024-5-6\")}\n"
        "epoch = {DATETIME($t)}\n",
        "de", false);
    EXPECT_EQ(format(bundle, "date").text, "6. Mai 2024");
    EXPECT_EQ(format(bundle, "time").text, "14:30");
    EXPECT_EQ(format(bundle, "seconds").text, "14:30:15");
    // DATETIME accepts this date, but no such day exists to format, so the fallback text appears
    // instead of a day in March.
    EXPECT_EQ(format(bundle, "invalid").text, "2024-02-31");
    EXPECT_EQ(format(bundle, "early").text, "1.3.500");  // proleptic Gregorian, no Julian switch
    EXPECT_EQ(format(bundle, "raw").text, "2024-5-6");
    FluentArgs args;
    // NaN passes through DATETIME as a number and is then written as one.
    args.set("t", fluent_number(NAN));
    EXPECT_EQ(format(bundle, "epoch", &args).text, "NaN");

    const auto english = bundle_of("a = {DATETIME(\"2024-05-06\", dateStyle: \"long\")}\n", "en", false);
    EXPECT_EQ(format(english, "a").text, "May 6, 2024");
    // Without locale data the fallback text is used: the T becomes a space and the zero seconds
    // are left out.
    const auto no_data = bundle_of("a = {DATETIME(\"2024-05-06T14:30\")}\n", "xx", false);
    EXPECT_EQ(format(no_data, "a").text, "2024-05-06 14:30");
}

}  // namespace
}  // namespace number_datetime_test
}  // namespace vuro::fluent
