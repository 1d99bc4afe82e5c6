// Date labels: the numeric fallback, formatting in the current locale, and
// one cached formatter (or cached absence) per locale and style.
#include <gtest/gtest.h>

#include <cmath>

#include "date_label_cache.hpp"
#include "l10n_test_support.hpp"
#include "vuro/localization/date_label.hpp"
#include "vuro/localization/locale.hpp"

namespace vuro {
namespace date_label_test {
namespace {

using testing::on_fresh_locale_thread;
using Style = DateLabelStyle;

// The seconds count from the start of 1970 in UTC and may be negative, fractional or not finite.
struct LabelCase {
    const char* locale;
    double seconds;
    Style style;
    const char* expected;
};

// The code xx has no locale data and shows the numeric form. English falls back to it too when the
// year is far off, as 4e11 seconds does with 14645. One second before 1970 must give 23:59:59 on
// 1969-12-31, so days are rounded down, not towards zero. A style outside the enum answers like
// Year.
TEST(DateLabel, FallbackAndLocaleTexts) {
    const LabelCase cases[] = {
        {"xx", 0, Style::YearMonthDay, "1970-01-01"},
        {"xx", -1, Style::HourMinuteSecond, "23:59:59"},
        {"xx", -1, Style::YearMonthDay, "1969-12-31"},
        {"xx", 86400 * 31 + 5, Style::YearMonth, "1970-02"},
        {"xx", 86400 * 31 + 5, Style::Month, "02"},
        {"xx", 86400 * 31 + 5, Style::MonthDay, "02-01"},
        {"xx", 3600 * 14 + 60 * 30 + 9, Style::HourMinute, "14:30"},
        {"xx", 0, Style::Year, "1970"},
        {"xx", 0, static_cast<Style>(9), "1970"},
        {"en", NAN, Style::YearMonthDay, "NaN"},
        {"en", -INFINITY, Style::Year, "-inf"},
        {"en", 4e11, Style::Year, "14645"},
        {"en", 4e11, Style::YearMonthDay, "14645-06-30"},
        {"en", 4e11, Style::HourMinuteSecond, "15:06:40"},
        {"en", -4e11, Style::Year, "-10706"},
        {"!!", 0, Style::YearMonthDay, "1970-01-01"},
        {"en", 0, Style::YearMonthDay, "Jan 1, 1970"},
        {"en", 86400.0 * 19849 + 100, Style::YearMonthDay, "May 6, 2024"},
        {"de", 86400.0 * 19849, Style::YearMonthDay, "6. Mai 2024"},
        {"de", 3600 * 14 + 60 * 30 + 9, Style::HourMinuteSecond, "14:30:09"},
        {"fr-XA", 0, Style::YearMonthDay, "1 janv. 1970"},  // formatted for the code, never transformed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.seconds));
        // A thread for each case keeps the locale and cached formatters of one case from reaching
        // the next.
        on_fresh_locale_thread([&] {
            l10n_set_locale(c.locale);
            EXPECT_EQ(l10n_date_label(c.seconds, c.style), c.expected);
        });
    }
}

// The counts are exact, so the test has to start from an empty cache, hence the fresh thread.
TEST(DateLabel, OneFormatterPerLocaleAndStyle) {
    on_fresh_locale_thread([] {
        l10n_set_locale("en");
        (void)l10n_date_label(0, Style::Year);
        (void)l10n_date_label(86400 * 400, Style::Year);
        EXPECT_EQ(detail::date_label_formatters_made(), 1u);
        (void)l10n_date_label(0, Style::Month);
        EXPECT_EQ(detail::date_label_formatters_made(), 2u);
        l10n_set_locale("!!");
        (void)l10n_date_label(0, Style::Year);
        (void)l10n_date_label(0, Style::Year);
        // No formatter can be made for this code, so the number made stays at two.
        EXPECT_EQ(detail::date_label_formatters_made(), 2u);
        // Three entries: Year and Month for en, and the remembered absence for "!!", which spares
        // the second call another attempt.
        EXPECT_EQ(detail::date_label_cache_entries(), 3u);
    });
}

}  // namespace
}  // namespace date_label_test
}  // namespace vuro
