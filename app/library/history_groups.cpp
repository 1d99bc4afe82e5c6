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
