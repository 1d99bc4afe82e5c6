// Small pure helpers around tabs: the stack of recently closed tabs (oldest
// first, never more than 25 entries), the load-progress rule that never goes
// backwards during a load, and the text of a byte count in decimal units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

struct ClosedTab {
    std::string url;
    std::string title;
    std::size_t index = 0;  // position in the tab strip when it was closed

    friend bool operator==(const ClosedTab&, const ClosedTab&) = default;
};

inline constexpr std::size_t kClosedTabsLimit = 25;

// Private tabs, empty addresses and "about:blank" are not kept (false).
bool addr_closed_tabs_push(std::vector<ClosedTab>& stack, ClosedTab tab, bool is_private);
// n counts from the most recently closed tab (0).
std::optional<ClosedTab> addr_closed_tabs_pop(std::vector<ClosedTab>& stack, std::size_t n);
void addr_closed_tabs_clear(std::vector<ClosedTab>& stack);

// The progress to show after a report: absent when not loading, at least
// 0.1 for a load that just started, never below the current value.
std::optional<double> addr_next_progress(std::optional<double> current, bool loading, double fraction);

// A byte count in decimal units: its number in ASCII digits with "." before
// the one decimal it may have ("999", "1.0", "10", ... "1000") and its unit
// ("bytes", "KB", "MB", "GB" or "TB"), for a text in any language.
struct ByteSize {
    std::string number;
    std::string_view unit;
};
ByteSize addr_byte_size(std::uint64_t bytes);
// "999 bytes", "1.0 KB", "10 KB", ... "1000 TB" (powers of 1,000).
std::string addr_format_byte_size(std::uint64_t bytes);

}  // namespace pellix
