/*
 * Keeps the calling thread's change routing: a table of slots that form a tree through their
 * parent handles, and the lists of those who want to hear about changes. A change goes first to
 * the listeners, then into the capture list if one is open, and last wakes the triggers subscribed
 * to the changed key and to its ancestors. Callbacks and triggers run with no cell borrowed, so
 * they may call back into these functions. Scopes such as origin, recording and suppression are
 * plain values that the setters swap, handing back the previous one.
 */
#include "vuro/model/model_registry.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro {

namespace {

// A handle is an index plus a generation, and it counts as alive only while the entry at that
// index is occupied and has the same generation.
struct SlotTable {
    // Slot 0 is the null handle's slot: made with the registry, always alive.
    std::vector<SlotEntry> slots{SlotEntry{RecordSlot::null(), 0, 0, 0, 0, true, true}};
    // Leads from (parent, key) to the handle. It is filled together with `slots`, except for slot
    // 0, which has no key here.
    std::unordered_map<RecordSlotKey, RecordSlot> slot_index;

    // The bounds test must come before the indexing, since a handle may carry an index that this
    // table never reached.
    bool alive(RecordSlot slot) const {
        if (slot.is_null()) return true;
        return slot.index < slots.size() && slots[slot.index].occupied &&
               slots[slot.index].generation == slot.generation;
    }
    // Like `alive`, without the null handle's exception: the walks stop there.
    bool live_entry(RecordSlot slot) const { return !slot.is_null() && alive(slot); }
};

// Tokens need not be unique: entries that share one are removed together.
struct Listener {
    std::uint64_t token;
    ChangeListener callback;
};

// The four guarded groups each sit in their own cell; the plain fields are
// read and written without holding anything across program code.
struct ModelRegistry {
    // The optional tells a closed list (no value) from an open one that has collected nothing yet.
    RefCell<std::optional<std::vector<ChangeRecord>>> capture_list;
    RefCell<std::vector<Listener>> listeners;
    // A view, not a copy: the text must stay alive for as long as it is set.
    std::optional<std::string_view> origin;
    RefCell<SlotTable> slots;
    // Keyed by position in the tree rather than by slot, so a key can be subscribed before a slot
    // exists for it.
    RefCell<std::unordered_map<RecordSlotKey, Trigger>> subscribers;
    RefCell<std::unordered_set<RecordSlotKey>> keep_set;  // (store slot, record key) pairs held in memory
    // Counted per registry, so a token means something only on the thread that drew it.
    std::uint64_t next_listener_token = 1;
    std::uint32_t recorder_count = 0;
    bool recording = false;
    // Keeps `store_emit_change` from building records; subscribers are still woken.
    bool suppressed = false;
};

struct RegistryTag {};
using Registry = ThreadLocal<ModelRegistry, RegistryTag>;

ModelRegistry& registry() { return Registry::get(); }

void remove_listeners(ModelRegistry& reg, std::uint64_t token) {
    std::vector<Listener> removed;
    {
        auto listeners = reg.listeners.borrow_mut();
        // The partition is stable because list order is dispatch order. With an unknown token
        // `keep` is the end and nothing moves.
        auto keep = std::stable_partition(listeners->begin(), listeners->end(),
                                          [token](const Listener& l) { return l.token != token; });
        std::move(keep, listeners->end(), std::back_inserter(removed));
        listeners->erase(keep, listeners->end());
    }
    // `removed` releases the listeners here, after the guard: a release may run program code.
}

// The key at which a path's notification lands: the deepest element whose
// prefix resolves to live slots, under the last slot found.
RecordSlotKey notification_key(std::span<const std::uint64_t> path) {
    RecordSlot parent = RecordSlot::null();
    // The last element is not looked up. With slots for 7 and 42, path {7, 42, 5} gives (slot of
    // 42, 5); path {7, 99, 5} without a slot for 99 gives (slot of 7, 99). The path must not be
    // empty, which `store_notify_path` checks.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        auto found = store_find_slot({parent, path[i]});
        if (!found) return {parent, path[i]};
        parent = *found;
    }
    return {parent, path.back()};
}

// The borrow ends with the expression, so the caller can dispatch afterwards.
bool capture_open(ModelRegistry& reg) { return reg.capture_list.borrow()->has_value(); }

}  // namespace

RecordSlot store_record_signal_slot(RecordSlotKey key) {
    auto table = registry().slots.borrow_mut();
    // Returning early leaves the parent's child count alone, so asking again for a key counts the
    // child once.
    if (auto found = table->slot_index.find(key); found != table->slot_index.end()) return found->second;
    // The size before the append is the new entry's index. Slot 0 is taken from the start, so the
    // first slot made here is {1, 0}.
    const RecordSlot slot{static_cast<std::uint32_t>(table->slots.size()), 0};
    table->slots.push_back(SlotEntry{key.parent, key.key, 0, 0, 0, true, false});
    table->slot_index.emplace(key, slot);
    // A stale or foreign parent only misses the count.
    if (table->live_entry(key.parent)) table->slots[key.parent.index].child_count += 1;
    return slot;
}

// Never creates a slot; a key whose recorded handle is no longer alive counts as not found.
std::optional<RecordSlot> store_find_slot(RecordSlotKey key) {
    auto table = registry().slots.borrow();
    auto found = table->slot_index.find(key);
    if (found == table->slot_index.end() || !table->alive(found->second)) return std::nullopt;
    return found->second;
}

bool store_record_slot_alive(RecordSlot slot) { return registry().slots.borrow()->alive(slot); }

// In use means having child slots or open uses. A slot that merely exists is not in use.
bool store_record_slot_in_use(RecordSlotKey key) {
    auto table = registry().slots.borrow();
    auto found = table->slot_index.find(key);
    if (found == table->slot_index.end()) return false;
    const RecordSlot slot = found->second;
    if (slot.index >= table->slots.size()) return false;
    const SlotEntry& entry = table->slots[slot.index];
    return entry.occupied && entry.generation == slot.generation && (entry.child_count != 0 || entry.use_count != 0);
}

// Appends to `out` without clearing it, nearest first, starting with the slot's own key. For a
// field slot 3 under record 2 under store 1 it adds (record, 3), (store, 2), (null, 1). A dead
// handle ends the walk.
void store_slot_ancestors(RecordSlot slot, std::vector<RecordSlotKey>& out) {
    auto table = registry().slots.borrow();
    while (table->live_entry(slot)) {
        const SlotEntry& entry = table->slots[slot.index];
        out.push_back({entry.parent, entry.key});
        slot = entry.parent;
    }
}

void store_mark_store_slot(std::uint32_t index) {
    auto table = registry().slots.borrow_mut();
    if (index < table->slots.size()) table->slots[index].is_store = true;
}

// Gives a copy, so the caller holds no borrow and sees no later changes to the counts.
std::optional<SlotEntry> store_slot_entry(RecordSlot slot) {
    auto table = registry().slots.borrow();
    if (!table->alive(slot)) return std::nullopt;
    return table->slots[slot.index];
}

void store_slot_use_begin(RecordSlot slot) {
    auto table = registry().slots.borrow_mut();
    if (table->live_entry(slot)) table->slots[slot.index].use_count += 1;
}

void store_slot_use_end(RecordSlot slot) {
    auto table = registry().slots.borrow_mut();
    if (!table->live_entry(slot)) return;
    auto& uses = table->slots[slot.index].use_count;
    // The floor at zero keeps an unmatched end from wrapping the unsigned count.
    if (uses > 0) uses -= 1;
}

// The pins are a set, not a count: one unpin undoes any number of pins of the same record.
void store_pin_record(RecordSlotKey record) { registry().keep_set.borrow_mut()->insert(record); }

void store_unpin_record(RecordSlotKey record) { registry().keep_set.borrow_mut()->erase(record); }

bool store_record_pinned(RecordSlotKey record) { return registry().keep_set.borrow()->contains(record); }

void store_notify_slots_changed(std::span<const std::uint64_t> path, std::string_view label) {
    store_notify_path(path, label, ChangeKind::Update);
}

void store_notify_path(std::span<const std::uint64_t> path, std::string_view label, ChangeKind kind) {
    if (path.empty()) return;
    // Resolved before the listeners run, so slots they make do not shift where the wake lands.
    const RecordSlotKey key = notification_key(path);
    ModelRegistry& reg = registry();
    const bool capturing = capture_open(reg);
    // Building the record copies the path, so it is skipped when nobody would see it.
    if (capturing || store_tls_has_listeners()) {
        ChangeRecord record{{path.begin(), path.end()}, label, kind, {}, {}, reg.origin};
        store_dispatch_change(record);
        // The move must follow the dispatch, which still reads the record. The push looks at the
        // list again, so a listener that closed it meanwhile makes the record drop out.
        if (capturing) store_push_pending_change(std::move(record));
    }
    store_notify_slot_subscribers(key);
}

void store_notify_slot_subscribers(RecordSlotKey key) {
    ModelRegistry& reg = registry();
    if (reg.subscribers.borrow()->empty()) return;
    // The key itself goes in first because the walk starts at its parent; the changed element may
    // have no slot at all.
    std::vector<RecordSlotKey> keys{key};
    store_slot_ancestors(key.parent, keys);
    std::vector<Trigger> woken;
    {
        // The triggers are copied out so that this borrow ends before the notifications, which may
        // subscribe or unsubscribe.
        auto subscribers = reg.subscribers.borrow();
        for (const RecordSlotKey& k : keys) {
            if (auto found = subscribers->find(k); found != subscribers->end()) woken.push_back(found->second);
        }
    }
    for (const Trigger& trigger : woken) reactive_trigger_notify(trigger);
}

void store_dispatch_change(const ChangeRecord& record) {
    // Works on a copy, so callbacks can change the list. One registered during a dispatch hears
    // the next change first; one removed during it is still called this time.
    std::vector<Listener> listeners = *registry().listeners.borrow();
    for (const Listener& listener : listeners) listener.callback(record);
}

void store_push_pending_change(ChangeRecord record) {
    auto captured = registry().capture_list.borrow_mut();
    if (captured->has_value()) (*captured)->push_back(std::move(record));
}

void store_emit_change(RecordSlotKey slot_key, std::span<const std::uint64_t> path, std::string_view label,
                       ChangeKind kind, SharedValue value_a, SharedValue value_b) {
    ModelRegistry& reg = registry();
    const bool capturing = capture_open(reg);
    // Suppression cuts off listeners and the capture list alike, but not the wake below. The
    // caller supplies `slot_key`, so no path is resolved here.
    if (!reg.suppressed && (capturing || store_tls_has_listeners())) {
        ChangeRecord record{{path.begin(), path.end()}, label,     kind, std::move(value_a),
                            std::move(value_b),         reg.origin};
        store_dispatch_change(record);
        if (capturing) store_push_pending_change(std::move(record));
    }
    store_notify_slot_subscribers(slot_key);
}

// One trigger per key: a second subscription replaces the first.
void store_subscribe_slot(RecordSlotKey key, Trigger trigger) { (*registry().subscribers.borrow_mut())[key] = trigger; }

void store_unsubscribe_slot(RecordSlotKey key) { registry().subscribers.borrow_mut()->erase(key); }

std::uint64_t store_next_listener_token() { return registry().next_listener_token++; }

void store_register_listener(std::uint64_t token, ChangeListener listener) {
    registry().listeners.borrow_mut()->push_back({token, std::move(listener)});
}

void store_tls_unregister_container(std::uint64_t token) {
    // `try_get` may give null, in which case there is no list to remove from.
    if (ModelRegistry* reg = Registry::try_get()) remove_listeners(*reg, token);
}

void store_detach_undo_history(std::optional<std::uint64_t>& change_listener) {
    ModelRegistry* reg = Registry::try_get();
    if (reg == nullptr) return;
    // The token is cleared as it is taken, so its listener is removed once. The count below drops
    // on each call even without a token, so a detach must pair with one
    // `store_attach_undo_recorder`.
    if (auto token = std::exchange(change_listener, std::nullopt)) remove_listeners(*reg, *token);
    if (reg->recorder_count > 0) reg->recorder_count -= 1;
}

void store_attach_undo_recorder() { registry().recorder_count += 1; }

bool store_tls_has_listeners() { return !registry().listeners.borrow()->empty(); }

bool store_tls_tracking_active() {
    const ModelRegistry& reg = registry();
    return reg.recording || reg.recorder_count != 0;
}

bool store_tls_suppressed() { return registry().suppressed; }

std::optional<std::string_view> store_tls_origin() { return registry().origin; }

// Returns the previous origin, which a nested scope needs to put it back.
std::optional<std::string_view> store_tls_set_origin(std::optional<std::string_view> origin) {
    return std::exchange(registry().origin, origin);
}

bool store_tls_set_recording(bool recording) { return std::exchange(registry().recording, recording); }

bool store_tls_set_suppressed(bool suppressed) { return std::exchange(registry().suppressed, suppressed); }

// Opening while a list is already open discards what it had collected and starts empty.
void store_capture_open() { registry().capture_list.borrow_mut()->emplace(); }

std::vector<ChangeRecord> store_capture_close() {
    std::optional<std::vector<ChangeRecord>> taken = std::exchange(*registry().capture_list.borrow_mut(), std::nullopt);
    // No open list and an open but empty one give the same result.
    return taken ? std::move(*taken) : std::vector<ChangeRecord>{};
}

}  // namespace vuro
