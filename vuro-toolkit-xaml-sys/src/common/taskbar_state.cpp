#include "common/taskbar_state.hpp"

#include <algorithm>
#include <cmath>

namespace vuro::xaml {

void TaskbarState::set_badge(std::int32_t kind, std::int32_t count) {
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
    const double clamped = std::isnan(progress_value) ? 0.0 : std::clamp(progress_value, 0.0, 1.0);
    return static_cast<std::int32_t>(std::round(clamped * 1000));
}

TaskbarState& taskbar_state() {
    static TaskbarState state;
    return state;
}

}  // namespace vuro::xaml
