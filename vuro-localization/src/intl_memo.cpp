/*
 * Picks plural categories and writes localized decimals and dates through ICU, keeping what is
 * costly to make. A decimal goes from decimal_text to the formatter for its settings, then to a
 * template for its shape; write_with fills the template with digits, and ICU itself writes what no
 * template can. Plural lookups consult bounded maps before they ask the rules. The locale is
 * resolved once, on first need, and decimals, digit glyphs and dates all depend on it, while
 * plural rules parse the locale text on their own. Pointers handed out refer to objects the memo
 * owns.
 */
#include "intl_memo.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "icu_support.hpp"
#include "short_text.hpp"

namespace vuro::fluent {
namespace {

// The order must match PluralCategory, because an index into this table is cast straight to the
// enum.
constexpr std::string_view kCategoryNames[] = {"zero", "one", "two", "few", "many", "other"};

PluralCategory category_of(const icu::UnicodeString& keyword) {
    // Made once: building the names for every comparison cost more than the
    // plural rules themselves.
    static const std::array<icu::UnicodeString, std::size(kCategoryNames)> kKeywords = [] {
        std::array<icu::UnicodeString, std::size(kCategoryNames)> keywords;
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            const std::string_view name = kCategoryNames[k];
            keywords[k] = icu::UnicodeString(name.data(), static_cast<int32_t>(name.size()), US_INV);
        }
        return keywords;
    }();
    for (std::size_t k = 0; k < kKeywords.size(); ++k)
        if (keyword == kKeywords[k]) return static_cast<PluralCategory>(k);
    // A keyword outside the table counts as "other", the category plural rules fall back on.
    return PluralCategory::Other;
}

// How many numbers each memo remembers; later ones are formatted afresh.
constexpr std::size_t kRememberedNumbers = 512;

// The bound keeps whole values exact as doubles and within int64, so they can serve as map keys.
// NaN fails the first comparison; infinity passes it and fails the second.
bool is_whole(double value) { return value == std::floor(value) && std::fabs(value) < 1e15; }

// Date skeletons by style (Long, Medium, Short), then time skeletons.
constexpr std::string_view kDateSkeletons[] = {"yMMMMd", "yMMMd", "yMd"};
// The letter j asks ICU for the locale's own hour cycle, 12 or 24 hours. Long and Medium both show
// seconds.
constexpr std::string_view kTimeSkeletons[] = {"jms", "jms", "jm"};

// Languages that show ASCII digits in every region unless the tag asks for
// other digits.
constexpr std::string_view kAsciiDigitLanguages[] = {"cs", "da", "de", "el", "en", "es", "fi", "fr", "hi",
                                                     "hu", "id", "it", "ja", "ko", "nb", "nl", "pl", "pt",
                                                     "ro", "ru", "sv", "tr", "uk", "vi", "zh"};

bool ascii_letters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool ascii_number_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A language of the list, alone or with a region; a script, variant or
// extension may change the digits and is left to ICU.
bool language_shows_ascii_digits(std::string_view locale_text) {
    const std::size_t cut = locale_text.find_first_of("-_");
    std::string language(locale_text.substr(0, cut));
    std::transform(language.begin(), language.end(), language.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (std::find(std::begin(kAsciiDigitLanguages), std::end(kAsciiDigitLanguages), language) ==
        std::end(kAsciiDigitLanguages))
        return false;
    if (cut == std::string_view::npos) return true;
    const std::string_view region = locale_text.substr(cut + 1);
    // "pt-BR" and "es-419" pass. "zh-Hant" fails on its length, and so does "en-US-u-nu-thai",
    // since the whole rest after the first separator is measured.
    return (region.size() == 2 && ascii_letters(region)) || (region.size() == 3 && ascii_number_digits(region));
}

// Integer digits up to which decimals are written from templates.
constexpr std::size_t kTemplateIntegerDigits = 32;

// The number travels as text, so its digits never pass through a double. ICU calls do nothing once
// the status holds an error, which is why one check at the end covers both steps.
std::optional<std::string> icu_decimal_text(const icu::number::LocalizedNumberFormatter& formatter,
                                            std::string_view plain) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted =
        formatter.formatDecimal(icu::StringPiece(plain.data(), static_cast<int32_t>(plain.size())), status);
    std::string out;
    formatted.toTempString(status).toUTF8String(out);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<PluralCategory> plural_category_named(std::string_view key) {
    for (std::size_t k = 0; k < std::size(kCategoryNames); ++k)
        if (key == kCategoryNames[k]) return static_cast<PluralCategory>(k);
    return std::nullopt;
}

// The digit check reads the member, not the parameter, which has been moved from by then. This
// relies on locale_text_ being declared before ascii_digits_.
IntlMemo::IntlMemo(std::string locale_text)
    : locale_text_(std::move(locale_text)), ascii_digits_(language_shows_ascii_digits(locale_text_)) {}
IntlMemo::~IntlMemo() = default;

const icu::Locale* IntlMemo::locale() {
    // A separate flag is needed because an empty locale_ is also a result: without it, a tag that
    // has no data would be looked up again on each call.
    if (!locale_resolved_) {
        locale_ = vuro::detail::locale_with_data(locale_text_);
        locale_resolved_ = true;
    }
    return locale_ ? &*locale_ : nullptr;
}

icu::PluralRules* IntlMemo::rules(PluralType type) {
    auto& slot = rules_[static_cast<std::size_t>(type)];
    if (slot) return slot.get();
    // Plural rules need no locale data check: unknown languages get the root
    // rules, under which everything is "other".
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale plural_locale = icu::Locale::forLanguageTag(locale_text_, status);
    if (U_FAILURE(status)) plural_locale = icu::Locale::getEnglish();
    // A failed parse leaves its error in the status, and forLocale would refuse to run with it.
    status = U_ZERO_ERROR;
    slot.reset(icu::PluralRules::forLocale(
        plural_locale, type == PluralType::Ordinal ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
    if (U_FAILURE(status)) slot.reset();
    return slot.get();
}

// Works in two ways. Without shown fraction digits the value alone decides, and whole numbers are
// remembered. With them, the number is formatted first and the rules read the formatted digits.
PluralCategory IntlMemo::plural_category(const FluentNumber& number) {
    icu::PluralRules* plural_rules = rules(number.options.type);
    if (!plural_rules) return PluralCategory::Other;
    const double value = number.value;
    const std::size_t fraction_digits = number.options.minimum_fraction_digits.value_or(0);
    if (fraction_digits == 0) {
        if (!is_whole(value)) return category_of(plural_rules->select(value));
        // Cardinal and ordinal answers need separate maps: in English 2 is "other" as a cardinal
        // but "two" as an ordinal.
        auto& remembered = integer_categories_[static_cast<std::size_t>(number.options.type)];
        const auto key = static_cast<std::int64_t>(value);
        if (auto found = remembered.find(key); found != remembered.end()) return found->second;
        const PluralCategory category = category_of(plural_rules->select(value));
        if (remembered.size() < kRememberedNumbers) remembered.emplace(key, category);
        return category;
    }
    // Shown fraction digits change the category ("1.0" is not "one" in English).
    const int digits = static_cast<int>(std::min<std::size_t>(fraction_digits, 999));
    auto& remembered = shown_categories_[static_cast<std::size_t>(number.options.type)];
    // Comparing bits instead of doubles lets a NaN find its own entry again; compared as a double
    // it would equal nothing and fill the map with copies.
    const ShownNumber key{std::bit_cast<std::uint64_t>(value), digits};
    if (auto found = remembered.find(key); found != remembered.end()) return found->second;
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = shown_fraction_formatter(digits).formatDouble(value, status);
    // Falls back to the category of the bare value. Neither this answer nor the one for a failed
    // select is remembered.
    if (U_FAILURE(status)) return category_of(plural_rules->select(value));
    const auto keyword = plural_rules->select(formatted, status);
    if (U_FAILURE(status)) return PluralCategory::Other;
    const PluralCategory category = category_of(keyword);
    if (remembered.size() < kRememberedNumbers) remembered.emplace(key, category);
    return category;
}

std::size_t IntlMemo::ShownNumberHash::operator()(const ShownNumber& n) const {
    // The digit count is at most 999 and so fits in the top 12 bits, where it separates keys that
    // share a value. Equality settles the remaining collisions.
    return std::hash<std::uint64_t>{}(n.bits ^ (static_cast<std::uint64_t>(n.fraction_digits) << 52));
}

// The root locale will do, because plural rules read the digits and not the symbols around them.
// The reference stays good as the map grows, since std::map does not move its nodes.
const icu::number::LocalizedNumberFormatter& IntlMemo::shown_fraction_formatter(int fraction_digits) {
    auto [slot, made] = shown_fraction_.try_emplace(fraction_digits);
    if (made)
        slot->second = icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
                           .precision(icu::number::Precision::minFraction(fraction_digits));
    return slot->second;
}

// The pointer outlasts later insertions: an unordered_map keeps its elements in place when it
// rehashes, and no entry is erased here.
const std::string* IntlMemo::remembered_integer_text(bool grouping, std::int64_t value) const {
    const auto& remembered = integer_texts_[grouping ? 1 : 0];
    const auto found = remembered.find(value);
    return found == remembered.end() ? nullptr : &found->second;
}

void IntlMemo::remember_integer_text(bool grouping, std::int64_t value, const std::string& text) {
    auto& remembered = integer_texts_[grouping ? 1 : 0];
    // A value already present keeps its first text, and once the map is full new values are
    // dropped, which costs time but changes no result.
    if (remembered.size() < kRememberedNumbers) remembered.emplace(value, text);
}

IntlMemo::DecimalFormat* IntlMemo::decimal_format(bool grouping, int fraction_digits, int integer_digits) {
    const auto key = std::make_tuple(grouping, fraction_digits, integer_digits);
    if (auto found = decimal_.find(key); found != decimal_.end()) return found->second ? &*found->second : nullptr;
    // The empty slot goes in before anything can fail, so each early return below leaves a
    // remembered failure that the lookup above answers with null.
    auto& slot = decimal_[key];
    const icu::Locale* loc = locale();
    if (!loc) return nullptr;
    icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(*loc)
            .grouping(grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)
            .precision(icu::number::Precision::fixedFraction(fraction_digits))
            .integerWidth(icu::number::IntegerWidth::zeroFillTo(integer_digits))
            .roundingMode(UNUM_ROUND_HALFEVEN);
    UErrorCode status = U_ZERO_ERROR;
    // The builder calls above report no errors themselves. A trial format brings out settings ICU
    // rejects, such as a digit count out of its range, before the formatter is kept.
    formatter.formatInt(0, status);
    if (U_FAILURE(status)) return nullptr;
    slot.emplace(DecimalFormat{std::move(formatter), fraction_digits, integer_digits, {}});
    return &*slot;
}

const std::array<std::string, 10>* IntlMemo::digit_glyphs() {
    if (!glyphs_resolved_) {
        // Set before the attempt, so that a failure is not tried again.
        glyphs_resolved_ = true;
        if (const icu::Locale* loc = locale()) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::DecimalFormatSymbols symbols(*loc, status);
            if (U_SUCCESS(status)) {
                std::array<std::string, 10> glyphs;
                for (int digit = 0; digit < 10; ++digit)
                    glyphs[digit] = vuro::detail::to_utf8(symbols.getConstDigitSymbol(digit));
                const bool usable =
                    std::none_of(glyphs.begin(), glyphs.end(), [](const std::string& g) { return g.empty(); });
                // An empty glyph must not get through: make_template would find it at each
                // position without ever moving forward, and its loop would not end.
                if (usable) glyphs_ = std::move(glyphs);
            }
        }
    }
    return glyphs_ ? &*glyphs_ : nullptr;
}

// Formats a sample of the shape and cuts the result at each digit. For a negative number with four
// integer and two fraction digits, English with grouping turns "-8888.88" into "-8,888.88". The
// runs joined are "-,." and the run ends are 1, 2, 2, 2, 3, 3, 3: seven runs around six digits,
// several of them empty.
std::optional<IntlMemo::DigitTemplate> IntlMemo::make_template(const DecimalFormat& format, bool negative, bool zero,
                                                               std::size_t integer_count) {
    const std::array<std::string, 10>* glyphs = digit_glyphs();
    if (!glyphs) return std::nullopt;
    const auto fraction_count = static_cast<std::size_t>(format.fraction_digits);
    // A decimal of the shape with every digit `digit`, or the digits 1 to 9
    // and 0 in turn when `digit` is negative.
    const auto sample = [&](int digit) {
        std::string text = negative ? "-" : "";
        int next = 1;
        const auto put_digits = [&](std::size_t count) {
            // The sequence carries on across the decimal point, so four integer and two fraction
            // digits give "1234.56".
            for (std::size_t k = 0; k < count; ++k, next = (next + 1) % 10)
                text += static_cast<char>('0' + (digit >= 0 ? digit : next));
        };
        put_digits(integer_count);
        if (fraction_count > 0) {
            text += '.';
            put_digits(fraction_count);
        }
        return text;
    };
    // Zero has one text, which its template writes whatever the check; other
    // shapes are marked with eights and checked with other digits.
    const int marker = zero ? 0 : 8;
    const auto marked = icu_decimal_text(format.icu, sample(marker));
    if (!marked) return std::nullopt;
    DigitTemplate shape;
    const std::string& glyph = (*glyphs)[marker];
    std::size_t from = 0;
    // Each match closes the run that began after the previous glyph. Two glyphs side by side close
    // an empty run, which must be kept for the count to come out right.
    for (std::size_t at = marked->find(glyph); at != std::string::npos; at = marked->find(glyph, from)) {
        shape.runs.append(*marked, from, at - from);
        shape.run_ends.push_back(static_cast<std::uint32_t>(shape.runs.size()));
        from = at + glyph.size();
    }
    shape.runs.append(*marked, from);
    shape.run_ends.push_back(static_cast<std::uint32_t>(shape.runs.size()));
    // A different count means that ICU showed more or fewer digits than the sample has, or that
    // the glyph also occurs in the text around them. The cuts would then not line up with the
    // digits.
    if (shape.run_ends.size() != integer_count + fraction_count + 1) return std::nullopt;
    if (zero) return shape;
    const std::string check = sample(-1);
    const auto expected = icu_decimal_text(format.icu, check);
    // An empty result from write_with also differs from the expected text, so it rejects the
    // template too.
    if (!expected || write_with(shape, *glyphs, check) != *expected) return std::nullopt;
    return shape;
}

// Goes over the digits twice, first to count them and add up the exact size, then to copy. The
// sign and point in `plain` are skipped, because the runs already hold the locale's own. With the
// runs "-,." above, "-1234.50" becomes "-1,234.50".
std::optional<std::string> IntlMemo::write_with(const DigitTemplate& shape, const std::array<std::string, 10>& glyphs,
                                                std::string_view plain) {
    std::size_t digits = 0;
    std::size_t size = shape.runs.size();
    for (char c : plain) {
        if (c < '0' || c > '9') continue;
        ++digits;
        // Glyphs differ in length between scripts: an ASCII digit takes one byte in UTF-8, an
        // Arabic-Indic one two.
        size += glyphs[static_cast<std::size_t>(c - '0')].size();
    }
    // The copying below indexes run_ends by digit, so this match is what keeps it within bounds.
    if (digits + 1 != shape.run_ends.size()) return std::nullopt;
    std::string out(size, '\0');
    char* at = out.data();
    const auto put = [&at](const char* from, std::size_t count) {
        vuro::detail::copy_bytes(at, from, count);
        at += count;
    };
    put(shape.runs.data(), shape.run_ends[0]);
    std::size_t run = 0;
    for (char c : plain) {
        if (c < '0' || c > '9') continue;
        const std::string& glyph = glyphs[static_cast<std::size_t>(c - '0')];
        put(glyph.data(), glyph.size());
        // The end of one run is the start of the next; run then moves on, so that the next line
        // reads where this run stops.
        const std::uint32_t start = shape.run_ends[run++];
        put(shape.runs.data() + start, shape.run_ends[run] - start);
    }
    return out;
}

std::optional<std::string> IntlMemo::decimal_text(std::string_view plain, bool grouping, int fraction_digits,
                                                  int integer_digits) {
    // Null here means the locale or its formatter is unusable, so ICU has no text to offer either.
    DecimalFormat* format = decimal_format(grouping, fraction_digits, integer_digits);
    if (!format) return std::nullopt;
    const bool negative = !plain.empty() && plain.front() == '-';
    const std::string_view unsigned_part = plain.substr(negative ? 1 : 0);
    // Without a point, find gives npos and the minimum falls back to the full length.
    const std::size_t integer_count = std::min(unsigned_part.find('.'), unsigned_part.size());
    // True for "0" and "0.00". Zero is a shape of its own because ICU may sign or write it unlike
    // other numbers.
    const bool zero = unsigned_part.find_first_not_of("0.") == std::string_view::npos;
    // Zero-filled integers and very long ones are left to ICU.
    if (integer_count < static_cast<std::size_t>(integer_digits) || integer_count > kTemplateIntegerDigits)
        return icu_decimal_text(format->icu, plain);
    // Packs the shape into one number: "-1234.50" has four integer digits, so 4 << 2 is 16, plus 2
    // for the sign, giving 18. The fraction count is left out because each formatter has one fixed
    // count.
    const auto key = static_cast<std::uint32_t>(integer_count << 2 | (negative ? 2 : 0) | (zero ? 1 : 0));
    auto [slot, made] = format->templates.try_emplace(key);
    // A shape that yields no template is stored as empty, so later numbers of that shape go
    // straight to ICU.
    if (made) slot->second = make_template(*format, negative, zero, integer_count);
    // Reading glyphs_ directly relies on make_template, which returns a template only after
    // digit_glyphs() has filled it.
    if (slot->second)
        if (auto text = write_with(*slot->second, *glyphs_, plain)) return text;
    return icu_decimal_text(format->icu, plain);
}

// Both keys must lie between 0 and 3, as they index the skeleton tables after subtracting 1. The
// memo keeps ownership of the formatter.
const icu::DateFormat* IntlMemo::date_time_formatter(int date_key, int time_key) {
    const auto key = std::make_pair(date_key, time_key);
    if (auto found = date_time_.find(key); found != date_time_.end()) return found->second.get();
    // Inserted as null first, so that a missing locale or two hidden halves are remembered as
    // well.
    auto& slot = date_time_[key];
    const icu::Locale* loc = locale();
    if (!loc || (date_key == 0 && time_key == 0)) return nullptr;
    std::string skeleton;
    // The two halves join into one skeleton and ICU arranges the fields: date key 1 with time key
    // 3 gives "yMMMMd" + "jm" = "yMMMMdjm".
    if (date_key != 0) skeleton += kDateSkeletons[date_key - 1];
    if (time_key != 0) skeleton += kTimeSkeletons[time_key - 1];
    slot = vuro::detail::make_date_format(*loc, skeleton);
    return slot.get();
}

}  // namespace vuro::fluent
