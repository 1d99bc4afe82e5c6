// How a window's root stacks its bars, top down: the strip under a title
// bar drawn by the content (mode 1 only), the menu bar, the toolbar, then
// the content. In mode 1 the content keeps the whole client area and the
// framework is told the inset to keep free; otherwise the content starts
// below the bars and loses their height. Also the order in which toolbar
// commands leave a bar that runs out of room.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vuro::xaml {

struct BarLayoutInput {
    std::int32_t mode = 0;
    double client_width = 0;  // pixels
    double client_height = 0;
    double scale = 1;                      // pixels per DIP; not positive counts as 1
    double title_bar = 0;                  // DIPs (mode 1 only)
    std::optional<double> menu_height;     // DIPs, when there is a menu bar
    std::optional<double> toolbar_height;  // DIPs, when there is a toolbar
};

struct BarLayout {
    double bar_width = 0;  // DIPs
    double menu_top = 0;
    double toolbar_top = 0;
    double content_top = 0;           // DIPs
    std::int32_t content_offset = 0;  // pixels the bars take above the content
    double content_width = 0;         // pixels
    double content_height = 0;
    std::optional<double> inset;  // mode 1: the inset to report, in DIPs
};

BarLayout layout_bars(const BarLayoutInput& input);

// The content size in whole DIPs, as reported to the framework.
std::int32_t report_dips(double pixels, double scale);

struct ToolbarEntry {
    bool has_element = false;
    std::int32_t placement = 0;
    std::int32_t priority = 0;  // 1, 2 or 3
    bool separator = false;
    std::int32_t overflow_order = 0;  // written
};

// Priority 1 leaves first, then 2, then 3; within a priority the rightmost
// first. A separator leaves with the command before it.
void assign_toolbar_overflow_order(std::vector<ToolbarEntry>& entries);

}  // namespace vuro::xaml
