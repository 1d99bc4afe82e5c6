/*
 * Stores the taskbar values and derives from them what is to be shown. The setters keep what they
 * are given, apart from a zero count badge, and the progress rules are applied on reading.
 */
#include "common/taskbar_state.hpp"

#include <algorithm>
#include <cmath>

#include "common/list_text.hpp"

namespace vuro::xaml {

void TaskbarState::set_badge(std::int32_t kind, std::int32_t count) {
    // Only kind 1 is affected: kind 1 with count 0 becomes 0, while kind 2 with count 0 stays 2.
    badge_kind = kind == 1 && count == 0 ? 0 : kind;
    badge_count = count;
}

void TaskbarState::set_progress(std::int32_t state, double value) {
    progress_state = state;
    progress_value = value;
}

std::int32_t TaskbarState::effective_progress_state() const {
    return progress_state >= 0 && progress_state <= 4 ? progress_state : 0;
}

std::int32_t TaskbarState::progress_thousandths() const {
    const std::int32_t state = effective_progress_state();
    if (state < 2) return -1;
    // clamp would let NaN through, so it is made 0 first. A value of 0.4567 gives 457, and 1.5
    // gives 1000.
    const double clamped = std::isnan(progress_value) ? 0.0 : std::clamp(progress_value, 0.0, 1.0);
    return static_cast<std::int32_t>(std::round(clamped * 1000));
}

std::vector<std::pair<std::string, std::string>> parse_tasks(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> tasks;
    for (std::string_view line : split_lines(text)) {
        const auto fields = split_fields(line);
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
        tasks.emplace_back(fields[0], fields[1]);
    }
    return tasks;
}

TaskbarState& taskbar_state() {
    static TaskbarState state;
    return state;
}

}  // namespace vuro::xaml
