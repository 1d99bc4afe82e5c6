// Date labels: one formatter per (locale code, style) and thread, the finding
// that none can be made cached like a formatter, and the numeric fallback.
#include "vuro/localization/date_label.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "date_label_cache.hpp"
#include "icu_support.hpp"
#include "vuro/base/civil_date.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/localization/locale.hpp"

namespace vuro {
namespace {

// Turns a count of seconds into a short label in the current locale. The seconds are floored and
// split into calendar fields, a cached ICU formatter for the locale and style is looked up, and
// the fields are formatted through it. Where no formatter exists or the year lies outside -9999 to
// 9999, the same fields go into a numeric form instead.
struct LabelParts {
    std::int64_t year;
    unsigned month, day, hour, minute, second;
};

// Indexed by the style's number, so the order must match the cases in fallback: 4 is "yMMMd" here
// and year-month-day there.
constexpr std::string_view kSkeletons[] = {"y", "yMMM", "MMM", "MMMd", "yMMMd", "jm", "jms"};

struct DateLabelCache {
    // A null pointer records that no formatter could be made for that key.
    std::map<std::pair<std::string, std::uint8_t>, std::unique_ptr<icu::DateFormat>> formatters;
    std::size_t made = 0;
};
struct DateLabelCacheTag {};
using Cache = ThreadLocal<DateLabelCache, DateLabelCacheTag>;

std::string fallback(const LabelParts& p, std::uint8_t style) {
    switch (style) {
        case 1: return fmt::format("{:04}-{:02}", p.year, p.month);
        case 2: return fmt::format("{:02}", p.month);
        case 3: return fmt::format("{:02}-{:02}", p.month, p.day);
        case 4: return fmt::format("{:04}-{:02}-{:02}", p.year, p.month, p.day);
        case 5: return fmt::format("{:02}:{:02}", p.hour, p.minute);
        case 6: return fmt::format("{:02}:{:02}:{:02}", p.hour, p.minute, p.second);
        default: return fmt::format("{:04}", p.year);
    }
}

// The casts need a value in range, and the upper constant rounds to 2^63 as a double, hence ">=".
// Flooring puts -0.5 at -1, the last second of 1969. NaN must be ruled out by the caller.
std::int64_t clamped_floor(double seconds) {
    const double whole = std::floor(seconds);
    if (whole >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (whole <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

LabelParts split_seconds(double seconds) {
    const CivilTime civil = civil_from_seconds(clamped_floor(seconds));
    return {civil.date.year, civil.date.month, civil.date.day, civil.hour, civil.minute, civil.second};
}

const icu::DateFormat* formatter_for(const std::string& locale, std::uint8_t style) {
    auto& cache = Cache::get();
    const auto key = std::make_pair(locale, style);
    if (auto found = cache.formatters.find(key); found != cache.formatters.end()) return found->second.get();
    // The entry is made before the checks below, so each early return leaves a null behind and the
    // next call finds it without trying again.
    auto& slot = cache.formatters[key];
    if (style >= std::size(kSkeletons)) return nullptr;
    const auto parsed = detail::locale_with_data(locale);
    if (!parsed) return nullptr;
    slot = detail::make_date_format(*parsed, kSkeletons[style]);
    if (slot) ++cache.made;
    return slot.get();
}

}  // namespace

namespace detail {
std::size_t date_label_formatters_made() { return Cache::get().made; }
std::size_t date_label_cache_entries() { return Cache::get().formatters.size(); }
}  // namespace detail

std::string l10n_date_label(double seconds, DateLabelStyle style) {
    // Read ahead of the early returns, so a computation that shows "NaN" has read the locale as
    // well and re-runs when it is written.
    const std::string locale = l10n_locale_signal().get();
    if (std::isnan(seconds)) return "NaN";
    if (std::isinf(seconds)) return seconds > 0 ? "inf" : "-inf";
    const LabelParts parts = split_seconds(seconds);
    const auto style_byte = static_cast<std::uint8_t>(style);
    // Tested before the lookup, so such years add nothing to the cache.
    if (parts.year < -9999 || parts.year > 9999) return fallback(parts, style_byte);
    const icu::DateFormat* formatter = formatter_for(locale, style_byte);
    if (!formatter) return fallback(parts, style_byte);
    const auto instant = detail::udate_for(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    icu::UnicodeString text;
    formatter->format(*instant, text);
    return detail::to_utf8(text);
}

}  // namespace vuro
