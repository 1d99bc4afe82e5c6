/*
 * Holds the rules for page history: which visits are recorded and in what form, how they are
 * grouped by local date, from what time on a clearing applies, and how search text is split into
 * words. Dates are day numbers counted from 1970-01-01 after shifting the time by a UTC offset in
 * seconds. The arithmetic runs in 128 bits and is clamped only when a result is returned.
 */
#include "pellix/model/history.hpp"

#include <limits>

#include "pellix/model/address_forms.hpp"
#include "text_scan.hpp"
#include "vuro/base/civil_date.hpp"
#include "vuro/base/text.hpp"

namespace pellix {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kHourMs = 3'600'000;

// Extreme inputs saturate instead of wrapping.
std::int64_t clamp_to_i64(__int128 value) {
    if (value > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (value < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Floor division keeps days before 1970 right: a time of -1 with offset 0 is day -1, where plain
// division would give 0.
__int128 date_number(std::int64_t time_ms, std::int64_t offset_seconds) {
    return vuro::floor_div<__int128>(static_cast<__int128>(time_ms) + static_cast<__int128>(offset_seconds) * 1000,
                                     kDayMs);
}

// The UTC time at which the local day began. With offset 3600 and now 0 the day number is 0 and
// the result is -3,600,000, one hour earlier.
__int128 local_midnight(std::int64_t now_ms, std::int64_t offset_seconds) {
    return date_number(now_ms, offset_seconds) * kDayMs - static_cast<__int128>(offset_seconds) * 1000;
}

std::string_view strip_repeated(std::string_view word, std::string_view prefix) {
    while (word.starts_with(prefix)) word.remove_prefix(prefix.size());
    return word;
}

}  // namespace

std::optional<std::int64_t> addr_history_cutoff(HistoryClearPeriod period, std::int64_t now_ms,
                                                std::int64_t offset_seconds) {
    switch (period) {
        case HistoryClearPeriod::LastHour: return clamp_to_i64(static_cast<__int128>(now_ms) - kHourMs);
        case HistoryClearPeriod::Today: return clamp_to_i64(local_midnight(now_ms, offset_seconds));
        case HistoryClearPeriod::TodayAndYesterday:
            // Goes back a fixed 24 hours from today's midnight, using the same offset for both
            // days.
            return clamp_to_i64(local_midnight(now_ms, offset_seconds) - kDayMs);
        case HistoryClearPeriod::Everything: return std::nullopt;
    }
    // A value outside the table must not clear everything: nothing before now goes.
    return now_ms;
}

std::int64_t addr_local_date_number(std::int64_t time_ms, std::int64_t offset_seconds) {
    return clamp_to_i64(date_number(time_ms, offset_seconds));
}

HistoryDateGroup addr_history_date_group(std::int64_t visit_ms, std::int64_t now_ms, std::int64_t offset_seconds) {
    return addr_history_date_group_local(visit_ms, offset_seconds, now_ms, offset_seconds);
}

HistoryDateGroup addr_history_date_group_local(std::int64_t visit_ms, std::int64_t visit_offset_seconds,
                                               std::int64_t now_ms, std::int64_t now_offset_seconds) {
    using Kind = HistoryDateGroup::Kind;
    const __int128 visit_date = date_number(visit_ms, visit_offset_seconds);
    const __int128 d = date_number(now_ms, now_offset_seconds) - visit_date;
    // A visit dated after today also counts as today.
    if (d <= 0) return {Kind::Today, 0};
    if (d == 1) return {Kind::Yesterday, 0};
    // From 7 days on a weekday name would be ambiguous, so the date itself is returned.
    if (d >= 7) return {Kind::Older, clamp_to_i64(visit_date)};
    // Day 0 was a Thursday, so adding 3 makes Monday 0 and Sunday 6. The remainder can be negative
    // for dates before 1970: day -4 gives -1, corrected to 6, a Sunday.
    __int128 weekday = (visit_date + 3) % 7;
    if (weekday < 0) weekday += 7;
    return {Kind::Weekday, static_cast<std::int64_t>(weekday)};
}

std::optional<HistoryVisit> addr_history_visit(std::string_view url, std::string_view title, bool typed,
                                               bool is_private) {
    if (is_private) return std::nullopt;
    auto key = addr_page_key_url(url);
    if (!key) return std::nullopt;
    // Credentials are removed from the address before it is stored. The title stays unset if it is
    // blank after trimming.
    HistoryVisit visit{addr_without_credentials(*key), std::nullopt, typed};
    if (const std::string_view trimmed = vuro::trim_white_space(title); !trimmed.empty())
        visit.title = std::string(trimmed);
    return visit;
}

// Must agree with the conditions under which addr_history_visit returns a visit.
bool addr_records_history(std::string_view url, bool is_private) {
    return !is_private && addr_page_key_url(url).has_value();
}

// False when now is a prefix of earlier, which includes equal texts and an empty now. From "exam",
// "exa" gives false, while "examp" and "foo" give true.
bool addr_query_not_shortened(std::string_view earlier, std::string_view now) { return !earlier.starts_with(now); }

namespace {
bool is_line_break(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
}  // namespace

// Drops each run of white space that holds a line break and keeps other runs unchanged: "a \n b"
// becomes "ab", "a b" stays.
std::string addr_join_lines(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    std::size_t run = 0;  // where the run of white space being read began
    bool breaks = false;  // whether that run holds a line break
    for (std::size_t i = 0; i < text.size();) {
        const detail::Scalar s = detail::scalar_at(text, i);
        if (vuro::is_white_space(s.value)) {
            // The flag is reset only at the start of a new run. Until then it may be left over
            // from the last one, which does no harm because the run is empty.
            if (i == run) breaks = false;
            breaks = breaks || is_line_break(s.value);
            i += s.length;
            continue;
        }
        if (!breaks) joined.append(text.substr(run, i - run));
        joined.append(text.substr(i, s.length));
        i += s.length;
        run = i;
    }
    if (!breaks) joined.append(text.substr(run));
    return joined;
}

std::vector<std::string> addr_query_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::string_view word = text.substr(start, end - start);
        word = strip_repeated(strip_repeated(strip_repeated(word, "https://"), "http://"), "www.");
        if (!word.empty()) words.emplace_back(word);
    };
    for (std::size_t i = 0; i < text.size();) {
        const detail::Scalar s = detail::scalar_at(text, i);
        if (vuro::is_white_space(s.value)) {
            flush(i);
            start = i + s.length;
        }
        i += s.length;
    }
    // The last word has no white space after it to trigger the flush.
    flush(text.size());
    return words;
}

}  // namespace pellix
