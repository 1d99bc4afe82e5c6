// The taskbar badge, progress and launcher tasks as the layer keeps them:
// stored first, then applied, so what the desktop cannot show (a dot, a
// text) is still what the layer answers with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vuro::xaml {

struct TaskbarState {
    std::int32_t badge_kind = 0;  // 0 none, 1 count, anything else a dot
    std::int32_t badge_count = 0;
    std::int32_t progress_state = 0;  // 0 none, 1 indeterminate, 2 normal, 3 paused, 4 error
    double progress_value = 0;
    std::vector<std::pair<std::string, std::string>> tasks;  // (title, url)

    // A count of 0 is no badge.
    void set_badge(std::int32_t kind, std::int32_t count);
    // States outside 0..4 are stored as given and act as 0.
    void set_progress(std::int32_t state, double value);
    // The state that acts: the stored one, or 0 for one outside 0..4.
    std::int32_t effective_progress_state() const;
    // Out of 1000, for the states that show a value (normal, paused, error); else none (-1).
    std::int32_t progress_thousandths() const;
};

TaskbarState& taskbar_state();

// Task lines "title\turl": a line is used when both fields are non-empty;
// further fields are ignored.
std::vector<std::pair<std::string, std::string>> parse_tasks(std::string_view text);

}  // namespace vuro::xaml
