// History rows under date sections: Today, Yesterday, a weekday for the five
// dates before yesterday, else the date itself. Each visit is placed on the
// local calendar of its own moment (its own UTC offset) and today on that of
// now, so a daylight-saving change between them does not move a visit to
// another date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/library_queries.hpp"
#include "pellix/model/history.hpp"
#include "vuro/base/callables.hpp"

namespace pellix {

struct HistoryRow {
    HistoryEntry entry;
    HistoryDateGroup group;
    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// Seconds the local time is ahead of UTC at a moment (milliseconds since 1970).
using UtcOffsetAt = vuro::SharedFn<std::int64_t(std::int64_t)>;

// The system time zone's offset at `time_ms`; 0 when it cannot be read.
std::int64_t view_local_utc_offset_at(std::int64_t time_ms);
UtcOffsetAt view_local_utc_offsets();

// Where clearing history by `period` starts, on the same local calendar as the
// sections: today begins at the first moment whose own local date is today,
// which on a day a daylight-saving change lengthens or shortens is not now's
// offset from midnight, and yesterday at the first moment of its own date.
std::optional<std::int64_t> view_history_clear_cutoff(HistoryClearPeriod period, std::int64_t now_ms,
                                                      const UtcOffsetAt& offset_at);

// Same length and order as `entries` (newest first, so a group's rows are adjacent).
std::vector<HistoryRow> render_collect_history_date_groups(std::vector<HistoryEntry> entries, std::int64_t now_ms,
                                                           const UtcOffsetAt& offset_at);

// The section's heading in the current locale (read with tracking).
std::string library_date_section_label(const HistoryDateGroup& group);

}  // namespace pellix
