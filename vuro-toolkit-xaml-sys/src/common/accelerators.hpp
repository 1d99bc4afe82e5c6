// The message loop's keyboard accelerators: an ordered table of (virtual
// key, modifier mask, action). A key press runs the first entry whose key
// and mask both equal the press exactly (Ctrl+Shift+K never matches an entry
// for Ctrl+K) and is then consumed. The menu-bar builder appends entries;
// installing a menu bar empties the table first. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "vuro/base/callables.hpp"

namespace vuro::xaml {

// Modifier mask bits of the accelerator table.
inline constexpr std::int32_t modifier_ctrl = 1;
inline constexpr std::int32_t modifier_shift = 2;
inline constexpr std::int32_t modifier_alt = 4;

struct AcceleratorEntry {
    std::int32_t virtual_key = 0;
    std::int32_t modifiers = 0;
    vuro::SharedFn<void()> action;
};

class AcceleratorTable {
public:
    void append(AcceleratorEntry entry);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    // Runs the first exact match; answers whether the press was consumed.
    bool dispatch(std::int32_t virtual_key, std::int32_t modifiers) const;

private:
    std::vector<AcceleratorEntry> entries_;
};

AcceleratorTable& accelerators();

}  // namespace vuro::xaml
