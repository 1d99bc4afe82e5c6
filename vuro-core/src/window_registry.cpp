/*
 * Keeps the thread's list of windows, in the order they were inserted, and answers questions about
 * which window is active, was active last, or carries an id. An entry is pending, attached to a
 * native window, or a cover, and several lookups depend on that state. Activations draw numbers
 * from one rising counter, so recency can be compared without reordering the list. The list is
 * released before calls that go to the tree, since those may lead back here.
 */
#include "vuro/core/window_registry.hpp"

#include <algorithm>
#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

namespace {

// A close request exists for attached windows alone; pending windows and covers give false.
bool close_requested(const WindowEntry& entry) {
    const auto* attached = std::get_if<WindowState::Attached>(&entry.state.value);
    return attached != nullptr && attached->close_requested;
}

// Some entry of the root holds a native window.
bool any_entry_attached(NodeId root) {
    auto windows = tree_core_state().windows.borrow();
    return std::ranges::any_of(*windows, [&](const WindowEntry& entry) {
        return entry.root == root && std::holds_alternative<WindowState::Attached>(entry.state.value);
    });
}

// Asks the native window to follow the display state the application wrote,
// unless the window itself reported that state.
struct DisplayStateEffect {
    Signal<std::uint8_t> requested;
    // Shared with the entry's reported_state, so a state stored there by the window side is
    // visible to the effect.
    std::shared_ptr<std::uint8_t> reported;
    NodeId root;
    // The last value handled. It starts at 0 like the signal, so a first run with an unchanged
    // signal does nothing. It sits behind a pointer because the call operator is const.
    std::shared_ptr<std::uint8_t> applied = std::make_shared<std::uint8_t>(0);

    void operator()() const {
        // Read outside untrack, which makes this signal the effect's dependency.
        const std::uint8_t value = requested.get();
        if (value == *applied) return;
        untrack([&] {
            // If the window reported state 2 and the signal then becomes 2, no command is sent. If
            // the application writes 1 afterwards, it differs from the reported 2 and the window
            // is asked to change.
            if (value != *reported && any_entry_attached(root))
                tree_window_command(root, WindowCommand{WindowCommand::SetState{value}});
        });
        *applied = value;
    }
};

}  // namespace

// Combines two signs of closing: a requested close for an attached window and the hidden flag for
// a cover. A pending window is not closing.
bool WindowEntry::closing() const {
    if (close_requested(*this)) return true;
    const auto* cover = std::get_if<WindowState::Cover>(&state.value);
    return cover != nullptr && *cover->hidden;
}

void window_registry_insert(WindowState state, NodeId root, OwnerKey owner, std::optional<std::string_view> id,
                            std::uint8_t auxiliary) {
    auto reported = std::make_shared<std::uint8_t>(0);
    Signal<std::uint8_t> display_state;
    // Signal and effect are created under the window's owner, so they live as long as it does.
    // This comes before the list is borrowed, because the effect may borrow the list itself.
    with_owner(owner, [&] {
        display_state = signal_new<std::uint8_t>(0);
        reactive_effect_new(DisplayStateEffect{display_state, reported, root}, 0);
    });
    CoreThreadState& core = tree_core_state();
    auto windows = core.windows.borrow_mut();
    // The new window becomes the active one, so the others give up the flag first.
    for (WindowEntry& entry : *windows) entry.active = false;
    WindowEntry entry;
    if (id) entry.id.emplace(*id);
    entry.state = std::move(state);
    entry.root = root;
    entry.owner = owner;
    entry.close_handlers = std::make_shared<RefCell<std::vector<OnceFn<void()>>>>();
    entry.display_state = display_state;
    entry.reported_state = std::move(reported);
    entry.secondary = auxiliary != 0;
    entry.active = true;
    // The counter is raised before it is stored: after 7 the new entry gets 8, which ranks it
    // above earlier activations.
    entry.activated = ++core.window_services.activations;
    entry.auxiliary = auxiliary;
    windows->push_back(std::move(entry));
}

// Entries without an id do not match, and a window asked to close is skipped, so its id can be
// used again while it goes away.
std::optional<NodeId> window_registry_find_by_id(std::string_view id) {
    auto windows = tree_core_state().windows.borrow();
    for (const WindowEntry& entry : *windows)
        if (entry.id == id && !close_requested(entry)) return entry.root;
    return std::nullopt;
}

// For a cover this answers with the tree's root node, not the cover's own root. The kind is noted
// inside the block so that the list is released before the tree is asked.
std::optional<NodeId> window_registry_find_root_for_id(std::string_view id) {
    bool cover = false;
    std::optional<NodeId> root;
    {
        auto windows = tree_core_state().windows.borrow();
        for (const WindowEntry& entry : *windows) {
            if (entry.id != id || close_requested(entry)) continue;
            cover = std::holds_alternative<WindowState::Cover>(entry.state.value);
            root = entry.root;
            break;
        }
    }
    if (root && cover) return tree_root_node();
    return root;
}

// The entry is moved out to the caller, so its handlers and signal are not destroyed while the
// list is borrowed.
std::optional<WindowEntry> window_registry_remove(NodeId root) {
    auto windows = tree_core_state().windows.borrow_mut();
    const auto found = std::ranges::find(*windows, root, &WindowEntry::root);
    if (found == windows->end()) return std::nullopt;
    WindowEntry entry = std::move(*found);
    windows->erase(found);
    return entry;
}

// Returns a copy, so the caller can add or remove windows while going through it.
std::vector<NodeId> window_registry_roots() {
    auto windows = tree_core_state().windows.borrow();
    std::vector<NodeId> roots;
    for (const WindowEntry& entry : *windows) roots.push_back(entry.root);
    return roots;
}

std::vector<std::pair<NodeId, std::string>> window_registry_frame_keys() {
    auto windows = tree_core_state().windows.borrow();
    std::vector<std::pair<NodeId, std::string>> keys;
    for (const WindowEntry& entry : *windows)
        if (entry.frame_key && std::holds_alternative<WindowState::Attached>(entry.state.value))
            keys.emplace_back(entry.root, *entry.frame_key);
    return keys;
}

// True means the window is attached and the caller still has to pass the title to it. A pending
// window stores the title for later and gives false, as do a cover and an unknown root.
bool window_registry_set_title(NodeId root, std::string_view title) {
    auto windows = tree_core_state().windows.borrow_mut();
    const auto found = std::ranges::find(*windows, root, &WindowEntry::root);
    if (found == windows->end()) return false;
    if (std::holds_alternative<WindowState::Attached>(found->state.value)) return true;
    if (auto* pending = std::get_if<WindowState::Pending>(&found->state.value)) pending->title = std::string(title);
    return false;
}

void window_registry_set_frame_key(NodeId root, std::string_view key) {
    auto windows = tree_core_state().windows.borrow_mut();
    const auto found = std::ranges::find(*windows, root, &WindowEntry::root);
    if (found != windows->end()) found->frame_key = std::string(key);
}

// Lists the active window's context first. If that window is a cover, the main window's context
// follows unless it is the same one. Without a usable active window the main window stands alone,
// and without a main entry the list is empty.
std::vector<OwnerKey> window_registry_context_owners() {
    CoreThreadState& state = tree_core_state();
    const std::optional<NodeId> main_root = state.window_services.main_root;
    auto windows = state.windows.borrow();
    const auto context_of = [](const WindowEntry& entry) { return entry.context_owner.value_or(entry.owner); };
    const auto main = main_root ? std::ranges::find(*windows, *main_root, &WindowEntry::root) : windows->end();
    const auto key =
        std::ranges::find_if(*windows, [](const WindowEntry& entry) { return entry.active && !entry.closing(); });
    if (key == windows->end()) {
        if (main == windows->end()) return {};
        return {context_of(*main)};
    }
    std::vector<OwnerKey> owners{context_of(*key)};
    if (std::holds_alternative<WindowState::Cover>(key->state.value) && main != windows->end() &&
        context_of(*main) != owners.front())
        owners.push_back(context_of(*main));
    return owners;
}

// A root that is not in the list leaves no window active.
void window_registry_make_active(NodeId root) {
    CoreThreadState& core = tree_core_state();
    auto windows = core.windows.borrow_mut();
    for (WindowEntry& entry : *windows) {
        entry.active = entry.root == root;
        if (entry.active) entry.activated = ++core.window_services.activations;
    }
}

// Raises the main window's recency without touching any active flag.
void window_registry_count_main_activation() {
    CoreThreadState& core = tree_core_state();
    const std::optional<NodeId> main = core.window_services.main_root;
    if (!main) return;
    auto windows = core.windows.borrow_mut();
    for (WindowEntry& entry : *windows)
        if (entry.root == *main) entry.activated = ++core.window_services.activations;
}

// Goes by the activation number, not the active flag. With A at 4, B minimized at 9 and C at 7,
// all attached and not closing, the answer is C.
std::optional<NodeId> window_registry_last_active() {
    auto windows = tree_core_state().windows.borrow();
    const WindowEntry* last = nullptr;
    for (const WindowEntry& entry : *windows) {
        const bool candidate = std::holds_alternative<WindowState::Attached>(entry.state.value) && !entry.closing() &&
                               *entry.reported_state != static_cast<std::uint8_t>(WindowDisplayState::Minimized);
        if (candidate && (last == nullptr || entry.activated > last->activated)) last = &entry;
    }
    if (last == nullptr) return std::nullopt;
    return last->root;
}

// Pending windows and covers count here too. If the active window is closing, the answer is empty;
// there is no fallback to an earlier one.
std::optional<NodeId> app_window_active_root() {
    auto windows = tree_core_state().windows.borrow();
    for (const WindowEntry& entry : *windows)
        if (entry.active && !entry.closing()) return entry.root;
    return std::nullopt;
}

}  // namespace vuro
