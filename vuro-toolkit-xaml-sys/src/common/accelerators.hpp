// The message loop's keyboard accelerators: an ordered table of (virtual
// key, modifier mask, action). A key press runs the first entry whose key
// and mask both equal the press exactly (Ctrl+Shift+K never matches an entry
// for Ctrl+K) and is then consumed. The menu-bar builder appends entries;
// installing a menu bar empties the table first. User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// The character of one of the eleven punctuation keys (0xBA-0xC0,
// 0xDB-0xDE), none for any other key. Their names depend on the keyboard
// layout, so menus show them as a text of their own.
std::optional<char> punctuation_character(std::int32_t virtual_key);
// "Ctrl+", "Shift+", "Alt+" as the mask holds them, then the character;
// none for a key that is not punctuation.
std::optional<std::string> punctuation_shortcut_text(std::int32_t virtual_key, std::int32_t modifiers);

}  // namespace vuro::xaml
