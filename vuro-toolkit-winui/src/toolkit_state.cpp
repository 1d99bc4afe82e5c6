/*
 * Holds the toolkit's state for one thread and the functions that read and change it: element
 * handles mapped to tree nodes, field texts, menu providers, inspector panes, layers, images and
 * callbacks. It sits in a single ToolkitState made on first use. Each member except field_writing
 * has a cell of its own, so a borrow of one table does not block another. Lookups hand out copies,
 * and replaced callbacks, sinks and menu providers are moved out, so that they are released while
 * their cell is free. An element that goes away is cleared through tk_element_forget.
 */
#include "vuro/toolkit/toolkit_state.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "thread_registry.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/text.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/xaml/elements.h"

namespace vuro {
namespace {

template <class K, class V>
using Table = RefCell<std::unordered_map<K, V>>;
template <class K>
using Set = RefCell<std::unordered_set<K>>;

struct TwoPaneHosts {
    VuroXamlHandle first = nullptr;
    VuroXamlHandle second = nullptr;
    PackedNode node = 0;
};

// Where a pane belongs: slot 1 means the second host, and any other value the first.
struct PaneSlot {
    PackedNode node = 0;
    std::uint8_t slot = 0;
};

struct PaneNodes {
    std::optional<PackedNode> first;
    std::optional<PackedNode> second;
};

struct ToolkitState {
    RefCell<std::optional<NativeEventSink>> sink;
    RefCell<std::set<PackedNode>> loaded;
    RefCell<std::vector<WindowLayer>> layers;
    Set<VuroXamlHandle> half_layers;
    RefCell<std::pair<double, double>> main_size{{0.0, 0.0}};
    Table<VuroXamlHandle, PackedNode> labels;
    Table<VuroXamlHandle, PackedNode> fields;
    Table<VuroXamlHandle, PackedNode> covers;
    Table<VuroXamlHandle, VuroXamlHandle> scroll_hosts;
    Set<VuroXamlHandle> canvases;
    Table<VuroXamlHandle, std::set<std::int32_t>> gesture_codes;
    Set<VuroXamlHandle> tracked;
    Set<VuroXamlHandle> icon_only_buttons;
    Table<PackedNode, std::string> field_texts;
    // Fields a key has touched since the program last wrote their text.
    Set<PackedNode> fields_keyed;
    // The one field whose text the program is writing at this moment, if any. Changes reported for
    // it meanwhile do not count as keyed.
    std::optional<PackedNode> field_writing;
    Table<PackedNode, MenuProviderEntry> menu_providers;
    Table<VuroXamlHandle, TwoPaneHosts> inspectors;
    Table<VuroXamlHandle, PaneSlot> pane_slots;
    Table<PackedNode, PaneNodes> pane_nodes;
    Table<std::uint64_t, ImageInfo> images;
    Table<VuroXamlHandle, ElementCallback> element_callbacks;
};

struct ToolkitStateTag {};
using State = ThreadLocal<std::unique_ptr<ToolkitState>, ToolkitStateTag>;

ToolkitState& state() {
    auto& slot = State::get();
    if (!slot) slot = std::make_unique<ToolkitState>();
    return *slot;
}

// Overwrites an existing value, and the old one is then destroyed while the cell is borrowed.
// Values whose destructor may call the toolkit have to be taken out first.
template <class K, class V>
void insert(const Table<K, V>& table, const K& key, V value) {
    table.borrow_mut()->insert_or_assign(key, std::move(value));
}

// Moves the value out so that it is destroyed by the caller, after the borrow here has ended.
template <class K, class V>
std::optional<V> take(const Table<K, V>& table, const K& key) {
    auto map = table.borrow_mut();
    auto it = map->find(key);
    if (it == map->end()) return std::nullopt;
    std::optional<V> value = std::move(it->second);
    map->erase(it);
    return value;
}

template <class K>
bool holds(const Set<K>& set, const K& key) {
    return set.borrow()->contains(key);
}

template <typename K>
void set_member(const Set<K>& set, const K& key, bool on) {
    if (on) {
        set.borrow_mut()->insert(key);
    } else {
        set.borrow_mut()->erase(key);
    }
}

}  // namespace

void tk_state_reset() {
    // Released outside the thread-local so a sink's destructor cannot reach a half-built state.
    auto old = std::exchange(State::get(), std::make_unique<ToolkitState>());
    old.reset();
}

void tk_set_event_sink(NativeEventSink sink) {
    auto previous = state().sink.replace(std::move(sink));
    (void)previous;  // released here, after the cell is free again
}

// Returns a copy, so the sink can be called, and can even replace itself, with no borrow held.
std::optional<NativeEventSink> tk_event_sink() { return *state().sink.borrow(); }

// True only for the node that starts a batch: after 5 gives true, 7 gives false until
// tk_loaded_take empties the set.
bool tk_loaded_add(PackedNode node) {
    auto set = state().loaded.borrow_mut();
    bool was_empty = set->empty();
    set->insert(node);
    return was_empty;
}

std::vector<PackedNode> tk_loaded_take() {
    auto taken = state().loaded.replace({});
    return {taken.begin(), taken.end()};
}

void tk_layers_push(VuroXamlHandle handle, PackedNode node) { state().layers.borrow_mut()->push_back({handle, node}); }

void tk_layers_remove(VuroXamlHandle handle) {
    std::erase_if(*state().layers.borrow_mut(), [&](const WindowLayer& layer) { return layer.handle == handle; });
}

std::vector<WindowLayer> tk_layers() { return *state().layers.borrow(); }

bool tk_layer_mark_half(VuroXamlHandle handle) { return state().half_layers.borrow_mut()->insert(handle).second; }
bool tk_layer_is_half(VuroXamlHandle handle) { return holds(state().half_layers, handle); }

void tk_main_size_set(double width, double height) { state().main_size.replace({width, height}); }
std::pair<double, double> tk_main_size() { return *state().main_size.borrow(); }

void tk_label_insert(VuroXamlHandle handle, PackedNode node) { insert(state().labels, handle, node); }
std::optional<PackedNode> tk_label_node(VuroXamlHandle handle) { return detail::find_copy(state().labels, handle); }
void tk_field_insert(VuroXamlHandle handle, PackedNode node) { insert(state().fields, handle, node); }
std::optional<PackedNode> tk_field_node(VuroXamlHandle handle) { return detail::find_copy(state().fields, handle); }
void tk_cover_insert(VuroXamlHandle handle, PackedNode node) { insert(state().covers, handle, node); }
std::optional<PackedNode> tk_cover_node(VuroXamlHandle handle) { return detail::find_copy(state().covers, handle); }

void tk_scroll_host_insert(VuroXamlHandle scroll, VuroXamlHandle content_host) {
    insert(state().scroll_hosts, scroll, content_host);
}
std::optional<VuroXamlHandle> tk_scroll_host(VuroXamlHandle scroll) {
    return detail::find_copy(state().scroll_hosts, scroll);
}

void tk_canvas_insert(VuroXamlHandle handle) { state().canvases.borrow_mut()->insert(handle); }
bool tk_is_canvas(VuroXamlHandle handle) { return holds(state().canvases, handle); }

void tk_gesture_code_add(VuroXamlHandle handle, std::int32_t code) {
    (*state().gesture_codes.borrow_mut())[handle].insert(code);
}

std::vector<std::int32_t> tk_gesture_codes(VuroXamlHandle handle) {
    auto codes = detail::find_copy(state().gesture_codes, handle);
    if (!codes) return {};
    return {codes->begin(), codes->end()};
}

void tk_track_set(VuroXamlHandle handle, bool on) { set_member(state().tracked, handle, on); }
bool tk_is_tracked(VuroXamlHandle handle) { return holds(state().tracked, handle); }

void tk_button_icon_only_set(VuroXamlHandle handle, bool on) { set_member(state().icon_only_buttons, handle, on); }
bool tk_button_is_icon_only(VuroXamlHandle handle) { return holds(state().icon_only_buttons, handle); }

void tk_set_element_callback(VuroXamlHandle handle, ElementCallback callback) {
    // The earlier callback is dropped on return, outside the cell.
    std::optional<ElementCallback> earlier = take(state().element_callbacks, handle);
    insert(state().element_callbacks, handle, std::move(callback));
}

std::optional<ElementCallback> tk_element_callback(VuroXamlHandle handle) {
    return detail::find_copy(state().element_callbacks, handle);
}

// Clears every table keyed by an element handle. Entries keyed by node stay, except the pane nodes
// of an inspector, and layers is left to tk_layers_remove.
void tk_element_forget(VuroXamlHandle handle) {
    auto& s = state();
    // Dropped outside the cell: the closure's captures may reach the toolkit as they go.
    std::optional<ElementCallback> callback = take(s.element_callbacks, handle);
    s.labels.borrow_mut()->erase(handle);
    s.fields.borrow_mut()->erase(handle);
    s.covers.borrow_mut()->erase(handle);
    s.scroll_hosts.borrow_mut()->erase(handle);
    s.canvases.borrow_mut()->erase(handle);
    s.gesture_codes.borrow_mut()->erase(handle);
    s.tracked.borrow_mut()->erase(handle);
    s.icon_only_buttons.borrow_mut()->erase(handle);
    s.half_layers.borrow_mut()->erase(handle);
    s.pane_slots.borrow_mut()->erase(handle);
    // The key for pane_nodes comes from the inspector entry, so it is read before that entry is
    // erased.
    if (auto hosts = detail::find_copy(s.inspectors, handle)) {
        s.pane_nodes.borrow_mut()->erase(hosts->node);
        s.inspectors.borrow_mut()->erase(handle);
    }
}

// A text written by the program also clears the keyed mark, so partial selections are accepted
// again until the next change from outside.
void tk_field_text_store(PackedNode node, std::string text) {
    insert(state().field_texts, node, std::move(text));
    state().fields_keyed.borrow_mut()->erase(node);
}

// Returns true when the reported text equals the held one; otherwise stores it and returns false.
// With ab held, ab gives true, while abc is stored and gives false. The first report for a node
// without held text is stored and gives false, even if empty.
bool tk_field_text_changed(PackedNode node, std::string_view text) {
    // The mark is set even when the text turns out equal. An empty field_writing differs from
    // every node, so outside a program write each report counts.
    if (state().field_writing != node) state().fields_keyed.borrow_mut()->insert(node);
    auto texts = state().field_texts.borrow_mut();
    auto it = texts->find(node);
    if (it != texts->end() && it->second == text) return true;
    (*texts)[node] = std::string(text);
    return false;
}

// A selection applies only if it was made for the text now held; a node with no held text gives
// false. Selecting everything is accepted even after a key, as 0 to 3 in abc, but 1 to 2 only
// while the field is unkeyed.
bool tk_field_selectable(PackedNode node, const TextFieldSelection& selection) {
    if (tk_field_text_held(node) != selection.text) return false;
    const bool whole = selection.low == 0 && selection.high >= count_scalars(selection.text);
    return whole || !state().fields_keyed.borrow()->contains(node);
}

// Holds a single node, so writes to two fields must not overlap, and a call with false clears the
// mark whichever node it names.
void tk_field_writing(PackedNode node, bool writing) {
    state().field_writing = writing ? std::optional<PackedNode>(node) : std::nullopt;
}

std::optional<std::string> tk_field_text_held(PackedNode node) { return detail::find_copy(state().field_texts, node); }

std::optional<MenuProviderEntry> tk_menu_provider(PackedNode node) {
    return detail::find_copy(state().menu_providers, node);
}

// Compares only the handle; a different provider on the same handle still counts as unchanged. A
// node without an entry gives false.
bool tk_menu_provider_unchanged(PackedNode node, VuroXamlHandle handle) {
    auto entry = detail::find_copy(state().menu_providers, node);
    return entry && entry->handle == handle;
}

// Hands the earlier entry back, so its provider is released by the caller after the table is free.
std::optional<MenuProviderEntry> tk_menu_provider_set(PackedNode node, VuroXamlHandle handle,
                                                      SharedMenuProvider provider) {
    auto table = state().menu_providers.borrow_mut();
    std::optional<MenuProviderEntry> previous;
    if (auto it = table->find(node); it != table->end()) previous = std::move(it->second);
    (*table)[node] = {handle, std::move(provider)};
    return previous;
}

std::optional<MenuProviderEntry> tk_menu_provider_remove(PackedNode node) {
    auto table = state().menu_providers.borrow_mut();
    auto it = table->find(node);
    if (it == table->end()) return std::nullopt;
    auto previous = std::move(it->second);
    table->erase(it);
    return previous;
}

// Starts with both panes empty, also when the node was registered before.
void tk_inspector_insert(VuroXamlHandle inspector, VuroXamlHandle first_host, VuroXamlHandle second_host,
                         PackedNode node) {
    insert(state().inspectors, inspector, TwoPaneHosts{first_host, second_host, node});
    insert(state().pane_nodes, node, PaneNodes{});
}

void tk_pane_slot_insert(VuroXamlHandle pane, PackedNode node, std::uint8_t slot) {
    insert(state().pane_slots, pane, PaneSlot{node, slot});
}

// Needs tk_inspector_insert for the inspector and tk_pane_slot_insert for the child beforehand; if
// either is missing it returns false and adds nothing.
bool tk_pane_add(VuroXamlHandle inspector, VuroXamlHandle child) {
    auto hosts = detail::find_copy(state().inspectors, inspector);
    auto slot = detail::find_copy(state().pane_slots, child);
    if (!hosts || !slot) return false;
    // Runs on copies and before pane_nodes is borrowed, so native code is entered with no cell
    // held by this function.
    vuro_xaml_add_child(slot->slot == 1 ? hosts->second : hosts->first, child);
    auto nodes = state().pane_nodes.borrow_mut();
    auto& entry = (*nodes)[hosts->node];
    (slot->slot == 1 ? entry.second : entry.first) = slot->node;
    return true;
}

std::optional<VuroXamlHandle> tk_pane_host(VuroXamlHandle inspector, VuroXamlHandle child) {
    auto hosts = detail::find_copy(state().inspectors, inspector);
    auto slot = detail::find_copy(state().pane_slots, child);
    if (!hosts || !slot) return std::nullopt;
    return slot->slot == 1 ? hosts->second : hosts->first;
}

std::optional<PackedNode> tk_pane_slot_node(VuroXamlHandle pane) {
    auto slot = detail::find_copy(state().pane_slots, pane);
    if (!slot) return std::nullopt;
    return slot->node;
}

// Pane 1 is the second, any other number the first. The result is empty for an unknown inspector
// and for a pane not yet added.
std::optional<PackedNode> tk_pane_node(PackedNode inspector, std::int32_t pane) {
    auto nodes = detail::find_copy(state().pane_nodes, inspector);
    if (!nodes) return std::nullopt;
    return pane == 1 ? nodes->second : nodes->first;
}

void tk_image_info_remove(std::uint64_t image_id) { state().images.borrow_mut()->erase(image_id); }

// The last value is false for formats 1 and 4 and true for the others; an earlier entry for the id
// is replaced.
void tk_image_info_set(std::uint64_t image_id, double width, double height, std::uint8_t format) {
    insert(state().images, image_id, ImageInfo{width, height, 1.0, format, format != 1 && format != 4});
}

std::optional<ImageInfo> tk_image_info(std::uint64_t image_id) { return detail::find_copy(state().images, image_id); }

}  // namespace vuro
