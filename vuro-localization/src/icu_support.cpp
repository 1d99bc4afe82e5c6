/*
 * Wraps ICU calls whose errors and ownership need care, and reports failure as an empty optional
 * or a null pointer. The formatters are pinned to GMT, and Gregorian ones to a single leap year
 * rule. udate_for counts its milliseconds by that same rule, so the two agree on dates before
 * 1582.
 */
#include "icu_support.hpp"

#include <cfloat>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/ures.h>

#include "vuro/base/civil_date.hpp"

namespace vuro::detail {

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<icu::Locale> locale_with_data(std::string_view tag) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
    if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
    const std::string_view language = locale.getLanguage();
    // These ask for the root data itself, so ending up there is no sign of missing data.
    if (language.empty() || language == "und" || language == "root") return locale;
    UErrorCode data_status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &data_status);
    if (bundle) ures_close(bundle);
    // A fallback to a parent language is accepted, as when a region has no data of its own;
    // landing on the default or root data is not.
    if (U_FAILURE(data_status) || data_status == U_USING_DEFAULT_WARNING) return std::nullopt;
    return locale;
}

std::unique_ptr<icu::DateFormat> make_date_format(const icu::Locale& locale, std::string_view skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const auto pattern =
        icu::UnicodeString::fromUTF8(icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size())));
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createInstanceForSkeleton(pattern, locale, status));
    if (U_FAILURE(status) || !format) return nullptr;
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    if (!calendar) return nullptr;
    calendar->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
        // Moves the switch from the Julian calendar before any date a caller can ask for.
        gregorian->setGregorianChange(-DBL_MAX, status);
        if (U_FAILURE(status)) return nullptr;
    }
    // The formatter takes ownership here, hence the release.
    format->adoptCalendar(calendar.release());
    return format;
}

std::optional<double> udate_for(std::int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                                unsigned second) {
    // ICU's calendars cover about five million years either side of 1970.
    constexpr std::int64_t kYearLimit = 5'000'000;
    if (year < -kYearLimit || year > kYearLimit) return std::nullopt;
    const std::int64_t days = days_from_civil(year, month, day);
    // One day and one hour after the epoch gives 86400 + 3600 = 90000 seconds, returned as
    // 90000000.0.
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<double>(seconds) * 1000.0;
}

}  // namespace vuro::detail
