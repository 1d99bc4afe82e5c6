#include "library/history_groups.hpp"

#include <array>
#include <ctime>
#include <memory>
#include <string_view>

#include "catalog/chrome_text.hpp"
#include "vuro/base/civil_date.hpp"
#include "vuro/localization/date_label.hpp"

namespace pellix {
namespace {

constexpr std::array<std::string_view, 7> kWeekdayKeys = {"monday", "tuesday",  "wednesday", "thursday",
                                                          "friday", "saturday", "sunday"};
constexpr std::int64_t kDaySeconds = 86'400;
constexpr std::int64_t kDayMs = kDaySeconds * 1000;

// The first moment, at or before `now_ms`, whose local date is `date` or later.
// Offsets lie within 26 hours of each other, so `days_back` + 3 days before now
// is always on an earlier local date; halving the span between that moment and
// now finds the millisecond where the date turns.
std::int64_t local_date_start(std::int64_t date, std::int64_t days_back, std::int64_t now_ms,
                              const UtcOffsetAt& offset_at) {
    const auto date_at = [&](std::int64_t t) { return addr_local_date_number(t, offset_at(t)); };
    std::int64_t earlier = now_ms - (days_back + 3) * kDayMs;
    std::int64_t start = now_ms;
    while (start - earlier > 1) {
        const std::int64_t middle = earlier + (start - earlier) / 2;
        (date_at(middle) >= date ? start : earlier) = middle;
    }
    return start;
}

}  // namespace

std::int64_t view_local_utc_offset_at(std::int64_t time_ms) {
    const std::time_t seconds = static_cast<std::time_t>(vuro::floor_div<std::int64_t>(time_ms, 1000));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

UtcOffsetAt view_local_utc_offsets() {
    // Asking the zone costs a lock and a table walk, and history rows come
    // newest first, so neighbours share an hour: an hour whose first and last
    // moments have one offset is taken to have it throughout.
    struct Hour {
        std::int64_t start = 1;
        std::int64_t offset = 0;
    };
    constexpr std::int64_t kHourMs = 3'600'000;
    auto last = std::make_shared<Hour>();
    return UtcOffsetAt([last](std::int64_t ms) {
        const std::int64_t start = vuro::floor_div<std::int64_t>(ms, kHourMs) * kHourMs;
        if (start == last->start) return last->offset;
        const std::int64_t first = view_local_utc_offset_at(start);
        if (first != view_local_utc_offset_at(start + kHourMs - 1)) return view_local_utc_offset_at(ms);
        *last = Hour{start, first};
        return first;
    });
}

std::optional<std::int64_t> view_history_clear_cutoff(HistoryClearPeriod period, std::int64_t now_ms,
                                                      const UtcOffsetAt& offset_at) {
    std::int64_t days_back = 0;
    switch (period) {
        case HistoryClearPeriod::Today: break;
        case HistoryClearPeriod::TodayAndYesterday: days_back = 1; break;
        default: return addr_history_cutoff(period, now_ms, offset_at(now_ms));
    }
    const std::int64_t today = addr_local_date_number(now_ms, offset_at(now_ms));
    return local_date_start(today - days_back, days_back, now_ms, offset_at);
}

std::vector<HistoryRow> render_collect_history_date_groups(std::vector<HistoryEntry> entries, std::int64_t now_ms,
                                                           const UtcOffsetAt& offset_at) {
    const std::int64_t now_offset = offset_at(now_ms);
    std::vector<HistoryRow> rows;
    rows.reserve(entries.size());
    for (HistoryEntry& entry : entries) {
        const HistoryDateGroup group =
            addr_history_date_group_local(entry.last_visit, offset_at(entry.last_visit), now_ms, now_offset);
        rows.push_back(HistoryRow{std::move(entry), group});
    }
    return rows;
}

std::string library_date_section_label(const HistoryDateGroup& group) {
    using Kind = HistoryDateGroup::Kind;
    switch (group.kind) {
        case Kind::Today: return chrome_text("today");
        case Kind::Yesterday: return chrome_text("yesterday");
        case Kind::Weekday:
            if (group.payload >= 0 && group.payload < 7)
                return chrome_text(kWeekdayKeys[static_cast<std::size_t>(group.payload)]);
            return chrome_text("today");
        case Kind::Older: break;
    }
    return vuro::l10n_date_label(static_cast<double>(group.payload) * kDaySeconds, vuro::DateLabelStyle::YearMonthDay);
}

}  // namespace pellix
