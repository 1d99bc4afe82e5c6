/*
 * Small helpers for the tab interface: a bounded stack of closed tabs, the value of the loading
 * bar, and byte counts as short text. The stack is a vector the caller owns, with the newest tab
 * at its end, and push and pop both depend on that order.
 */
#include "pellix/model/tab_helpers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace pellix {

bool addr_closed_tabs_push(std::vector<ClosedTab>& stack, ClosedTab tab, bool is_private) {
    if (is_private || tab.url.empty() || tab.url == "about:blank") return false;
    // The oldest tab is at the front and makes room, so the stack does not grow past the limit.
    if (stack.size() >= kClosedTabsLimit) stack.erase(stack.begin());
    stack.push_back(std::move(tab));
    return true;
}

// n counts back from the newest tab: with three tabs, n = 1 takes index 1. An n past the end, or
// an empty stack, gives none and changes nothing.
std::optional<ClosedTab> addr_closed_tabs_pop(std::vector<ClosedTab>& stack, std::size_t n) {
    if (n >= stack.size()) return std::nullopt;
    const auto at = stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - 1 - n);
    ClosedTab tab = std::move(*at);
    stack.erase(at);
    return tab;
}

void addr_closed_tabs_clear(std::vector<ClosedTab>& stack) { stack.clear(); }

std::optional<double> addr_next_progress(std::optional<double> current, bool loading, double fraction) {
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (!loading) return std::nullopt;
    // The bar does not move back during a load, even if a lower fraction is reported; a new load
    // starts at 0.1 or more.
    if (current) return std::max(*current, clamped);
    return std::max(clamped, 0.1);
}

// Units are steps of 1000, so 1500 gives "1.5" and "KB". 999500 is 999.5 KB and moves up to "1.0"
// and "MB". Beyond the last unit the number simply grows.
ByteSize addr_byte_size(std::uint64_t bytes) {
    if (bytes < 1000) return {std::to_string(bytes), "bytes"};
    static constexpr std::array<std::string_view, 4> kUnits = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // From 999.5 up the value would round to "1000", so it moves up a unit.
    while (value >= 999.5 && unit + 1 < kUnits.size()) {
        value /= 1000.0;
        ++unit;
    }
    // From 9.95 up one decimal would print "10.0", so the decimal is dropped there: 9.94 gives
    // "9.9" and 9.95 gives "10".
    if (value < 9.95) return {fmt::format("{:.1f}", value), kUnits[unit]};
    return {fmt::format("{:.0f}", value), kUnits[unit]};
}

std::string addr_format_byte_size(std::uint64_t bytes) {
    const ByteSize size = addr_byte_size(bytes);
    return size.number + " " + std::string(size.unit);
}

}  // namespace pellix
