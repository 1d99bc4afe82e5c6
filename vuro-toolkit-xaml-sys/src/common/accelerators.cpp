/*
 * Keeps one process-wide list of key bindings and searches it in append order on a key press,
 * running the action inside the containment wrapper. Separate helpers turn punctuation keys into
 * the text shown for a shortcut.
 */
#include "common/accelerators.hpp"

#include <utility>

#include "common/contain.hpp"

namespace vuro::xaml {

void AcceleratorTable::append(AcceleratorEntry entry) {
    // Dropping an entry without an action keeps dispatch from consuming a press that would do
    // nothing.
    if (!entry.action) return;
    entries_.push_back(std::move(entry));
}

bool AcceleratorTable::dispatch(std::int32_t virtual_key, std::int32_t modifiers) const {
    for (const auto& entry : entries_) {
        if (entry.virtual_key != virtual_key || entry.modifiers != modifiers) continue;
        // The action may rebuild the table: run a copy.
        vuro::SharedFn<void()> action = entry.action;
        run_callback("accelerator action", [&] { action(); });
        // Leave at once: the action may have rebuilt entries_, which invalidates the loop's
        // iterator. The press counts as consumed even when the action failed.
        return true;
    }
    return false;
}

AcceleratorTable& accelerators() {
    static AcceleratorTable table;
    return table;
}

std::optional<char> punctuation_character(std::int32_t virtual_key) {
    static constexpr char low[] = ";=,-./`";  // 0xBA-0xC0
    static constexpr char high[] = "[\\]'";   // 0xDB-0xDE
    // The distance from the first key is the index: 0xBD - 0xBA = 3 picks '-'.
    if (virtual_key >= 0xBA && virtual_key <= 0xC0) return low[virtual_key - 0xBA];
    if (virtual_key >= 0xDB && virtual_key <= 0xDE) return high[virtual_key - 0xDB];
    return std::nullopt;
}

std::optional<std::string> punctuation_shortcut_text(std::int32_t virtual_key, std::int32_t modifiers) {
    const auto character = punctuation_character(virtual_key);
    if (!character) return std::nullopt;
    std::string text;
    if (modifiers & modifier_ctrl) text += "Ctrl+";
    if (modifiers & modifier_shift) text += "Shift+";
    if (modifiers & modifier_alt) text += "Alt+";
    text.push_back(*character);
    return text;
}

}  // namespace vuro::xaml
