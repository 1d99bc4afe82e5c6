// Pure helpers around history and typed text: the start of the range that
// clearing history removes, the date group a visit is listed under, the
// record of one visit, whether a page belongs in history, and two helpers of
// the address field. Nothing here reads the clock: times are milliseconds
// since 1970-01-01 UTC and the local offset is seconds ahead of UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

enum class HistoryClearPeriod : std::uint8_t {
    LastHour = 0,
    Today = 1,
    TodayAndYesterday = 2,
    Everything = 3,
};

struct HistoryDateGroup {
    enum class Kind : std::uint8_t { Today = 0, Yesterday = 1, Weekday = 2, Older = 3 };

    Kind kind = Kind::Today;
    // Weekday: 0 = Monday to 6 = Sunday. Older: the visit's local date number
    // (days since 1970-01-01 in local time). Otherwise 0.
    std::int64_t payload = 0;

    friend bool operator==(const HistoryDateGroup&, const HistoryDateGroup&) = default;
};

struct HistoryVisit {
    std::string url;                   // the page key of the address
    std::optional<std::string> title;  // trimmed; none when blank
    bool typed = false;

    friend bool operator==(const HistoryVisit&, const HistoryVisit&) = default;
};

// The start of the range to delete; none means all history. A value outside
// the four periods gives `now_ms`, so it never clears the past.
std::optional<std::int64_t> addr_history_cutoff(HistoryClearPeriod period, std::int64_t now_ms,
                                                std::int64_t offset_seconds);
HistoryDateGroup addr_history_date_group(std::int64_t visit_ms, std::int64_t now_ms, std::int64_t offset_seconds);
// Each time on its own local calendar: the visit's date under the offset in
// force at the visit, today's under the offset in force now, so a visit keeps
// its date across a daylight-saving change.
HistoryDateGroup addr_history_date_group_local(std::int64_t visit_ms, std::int64_t visit_offset_seconds,
                                               std::int64_t now_ms, std::int64_t now_offset_seconds);
// The local date number of a time (floor division, so earlier than 1970 is negative).
std::int64_t addr_local_date_number(std::int64_t time_ms, std::int64_t offset_seconds);

std::optional<HistoryVisit> addr_history_visit(std::string_view url, std::string_view title, bool typed,
                                               bool is_private);
bool addr_records_history(std::string_view url, bool is_private);

// False when the earlier query begins with the new text (unchanged or cut short).
bool addr_query_not_shortened(std::string_view earlier, std::string_view now);
// The text with every run of white space that holds a line break taken
// out: an address that was wrapped over lines where it was copied from
// comes back whole. Other white space stays.
std::string addr_join_lines(std::string_view text);
// Words split at white space, each without leading "https://", "http://"
// and "www." repetitions; empty words left out; case kept.
std::vector<std::string> addr_query_words(std::string_view text);

}  // namespace pellix
