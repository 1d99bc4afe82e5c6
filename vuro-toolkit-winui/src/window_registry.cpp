/*
 * Remembers, per thread, the main window with its root element and a list of secondary windows
 * looked up by root. Other code registers windows here and later turns a root back into its
 * window. The state sits in a RefCell, so lookups return copies and hold no borrow once they are
 * done.
 */
#include "vuro/toolkit/window_registry.hpp"

#include <algorithm>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/xaml/elements.h"

namespace vuro {
namespace {

struct Windows {
    VuroXamlWindow* main = nullptr;
    VuroXamlHandle main_root = nullptr;
    std::vector<SecondaryWindowEntry> secondary;
};

struct WindowsTag {};
using WindowsState = ThreadLocal<RefCell<Windows>, WindowsTag>;

RefCell<Windows>& windows() { return WindowsState::get(); }

}  // namespace

void tk_main_window_set(VuroXamlWindow* window, VuroXamlHandle root) {
    auto state = windows().borrow_mut();
    state->main = window;
    state->main_root = root;
}

VuroXamlWindow* tk_main_window() { return windows().borrow()->main; }
VuroXamlHandle tk_main_root() { return windows().borrow()->main_root; }

bool tk_main_root_forget(VuroXamlHandle root) {
    auto state = windows().borrow_mut();
    // Null is refused, since an unset main_root is null too and would otherwise match.
    if (root == nullptr || state->main_root != root) return false;
    state->main_root = nullptr;
    return true;
}

void tk_main_root_free() {
    VuroXamlHandle root = tk_main_root();
    // The root is forgotten before it is destroyed, so code run by the destruction no longer finds
    // it here, and no borrow is held by then.
    if (tk_main_root_forget(root)) vuro_xaml_destroy(root);
}

void tk_secondary_window_add(SecondaryWindowEntry entry) { windows().borrow_mut()->secondary.push_back(entry); }

std::optional<SecondaryWindowEntry> tk_secondary_window(VuroXamlHandle root) {
    auto state = windows().borrow();
    auto it = std::ranges::find(state->secondary, root, &SecondaryWindowEntry::root);
    if (it == state->secondary.end()) return std::nullopt;
    return *it;
}

std::vector<SecondaryWindowEntry> tk_secondary_windows() { return windows().borrow()->secondary; }

std::optional<SecondaryWindowEntry> tk_secondary_window_remove(VuroXamlHandle root) {
    auto state = windows().borrow_mut();
    auto it = std::ranges::find(state->secondary, root, &SecondaryWindowEntry::root);
    if (it == state->secondary.end()) return std::nullopt;
    // Copied out first, because erase invalidates the iterator.
    SecondaryWindowEntry entry = *it;
    state->secondary.erase(it);
    return entry;
}

// A root that matches no secondary window, null included, gets the main window, which may itself
// be null.
VuroXamlWindow* tk_window_for(VuroXamlHandle root) {
    if (auto entry = tk_secondary_window(root)) return entry->window;
    return tk_main_window();
}

void tk_windows_reset() { *windows().borrow_mut() = Windows{}; }

}  // namespace vuro
