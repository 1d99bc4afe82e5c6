/*
 * Computes bar and content positions from one set of measurements, mixing DIPs for the bars with
 * pixels for the content size. A separate pass numbers toolbar entries in the order they overflow.
 */
#include "common/bar_layout.hpp"

#include <algorithm>
#include <cmath>

namespace vuro::xaml {

BarLayout layout_bars(const BarLayoutInput& input) {
    const double scale = input.scale > 0 ? input.scale : 1;
    const double title_bar = input.mode == 1 ? input.title_bar : 0;
    BarLayout layout;
    layout.bar_width = input.client_width / scale;
    const double menu = input.menu_height.value_or(0);
    const double toolbar = input.toolbar_height.value_or(0);
    layout.menu_top = title_bar;
    layout.toolbar_top = title_bar + menu;
    if (input.mode == 1) {
        layout.content_top = 0;
        layout.content_offset = 0;
        layout.content_width = input.client_width;
        layout.content_height = input.client_height;
        layout.inset = title_bar + menu + toolbar;
        return layout;
    }
    layout.content_top = menu + toolbar;
    // Rounded to whole pixels once, and the height below subtracts that same value, so offset and
    // height agree: 65 DIPs at scale 1.5 is 97.5, so 98 pixels.
    layout.content_offset = static_cast<std::int32_t>(std::round((menu + toolbar) * scale));
    layout.content_width = input.client_width;
    layout.content_height = std::max(0.0, input.client_height - layout.content_offset);
    return layout;
}

std::int32_t report_dips(double pixels, double scale) {
    return static_cast<std::int32_t>(std::lround(pixels / (scale > 0 ? scale : 1)));
}

void assign_toolbar_overflow_order(std::vector<ToolbarEntry>& entries) {
    // Holds pointers into entries, so the vector must not grow or shrink while they are in use.
    std::vector<ToolbarEntry*> placed;
    for (auto& entry : entries) {
        if (entry.has_element && entry.placement == 1) placed.push_back(&entry);
    }
    std::int32_t order = 1;
    for (std::int32_t priority = 1; priority <= 3; ++priority) {
        // Numbers run on across priorities. For A (1), B (2), C (1) from left to right, C gets 1,
        // A gets 2 and B gets 3.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if ((*it)->priority == priority) (*it)->overflow_order = order++;
        }
    }
    // Runs after the numbering because it overwrites the separator's own number, and goes left to
    // right so that adjacent separators all take the command's number. A leading separator keeps
    // its own.
    for (std::size_t i = 1; i < placed.size(); ++i) {
        if (placed[i]->separator) placed[i]->overflow_order = placed[i - 1]->overflow_order;
    }
}

}  // namespace vuro::xaml
