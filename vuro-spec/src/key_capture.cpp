/*
 * Records which nodes capture keys and decides whether a node wants a given key press.
 * Registration in the key set is the base condition: text capture and the Tab condition count only
 * for a node that is also in it. Forgetting a node clears all three records at once.
 */
#include "vuro/spec/key_capture.hpp"

#include <unordered_map>
#include <unordered_set>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro {
namespace {

using KeySet = RefCell<std::unordered_set<std::uint64_t>>;

struct CaptureSets {
    KeySet keys;
    KeySet text;
    RefCell<std::unordered_map<std::uint64_t, SharedFn<bool()>>> tab;
};
struct CaptureSetsTag {};
using CaptureState = ThreadLocal<CaptureSets, CaptureSetsTag>;

bool set_contains(const KeySet& set, std::uint64_t key) { return set.borrow()->contains(key); }

bool keeps_tab(std::uint64_t node_key) {
    SharedFn<bool()> keeps;
    {
        const auto tab = CaptureState::get().tab.borrow();
        const auto found = tab->find(node_key);
        if (found == tab->end()) return false;
        keeps = found->second;
    }
    // Asked outside the borrow: the condition may read state that registers nodes.
    return keeps();
}

}  // namespace

// Registrations are not counted: repeats change nothing, and one forget undoes them all.
void spec_key_capture_register(std::uint64_t node_key) { CaptureState::get().keys.borrow_mut()->insert(node_key); }

void spec_key_capture_keep_tab(std::uint64_t node_key, SharedFn<bool()> keeps) {
    // A later condition for the same node replaces the earlier one.
    CaptureState::get().tab.borrow_mut()->insert_or_assign(node_key, std::move(keeps));
}

bool spec_key_capture_contains(std::uint64_t node_key) { return set_contains(CaptureState::get().keys, node_key); }

bool spec_text_capture_contains(std::uint64_t node_key) {
    auto& sets = CaptureState::get();
    return set_contains(sets.text, node_key) && set_contains(sets.keys, node_key);
}

void spec_key_capture_forget(std::uint64_t node_key) {
    auto& sets = CaptureState::get();
    sets.keys.borrow_mut()->erase(node_key);
    sets.text.borrow_mut()->erase(node_key);
    sets.tab.borrow_mut()->erase(node_key);
}

bool spec_key_capture_wants_key(std::uint64_t node_key, std::string_view key, std::uint8_t modifiers) {
    if (key == "Tab") {
        // Shift is the one modifier allowed with Tab. The node's condition is asked last, so it
        // does not run for an unregistered node.
        return (modifiers & ~kModifierShift) == 0 && spec_key_capture_contains(node_key) && keeps_tab(node_key);
    }
    // Shift counts here too, so Shift+Escape is not wanted.
    if (modifiers != 0) return false;
    if (key != "Escape" && key != "ArrowUp" && key != "ArrowDown") return false;
    return spec_key_capture_contains(node_key);
}

}  // namespace vuro
