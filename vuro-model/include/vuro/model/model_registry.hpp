// The per-thread model registry: generational handles (`RecordSlot`) for the
// stores, records and fields a thread names, arranged as a tree (store, then
// record, then field); the thread's change listeners; the origin text that
// change records are stamped with; and the change-recording switches the
// store mutations consult. Created on a thread's first use, destroyed when
// the thread ends. Slots are never released, so a handle issued here stays
// alive for the life of the thread; a handle means nothing on another thread.
//
// No operation holds one of the registry's guards while it calls a listener
// or the reactive runtime, so listeners may register, unregister and emit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/model/change_record.hpp"
#include "vuro/reactive/trigger.hpp"

namespace vuro {

// The handle of a slot; (0, 0) is the pre-made slot 0, always alive.
struct RecordSlot {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    static constexpr RecordSlot null() { return {}; }
    constexpr bool is_null() const { return index == 0 && generation == 0; }
    friend bool operator==(RecordSlot, RecordSlot) = default;
};

// Where a slot hangs: a store under (null, store id), a record under (store
// slot, record key), a field under (record slot, field id).
struct RecordSlotKey {
    RecordSlot parent;
    std::uint64_t key = 0;
    friend bool operator==(RecordSlotKey, RecordSlotKey) = default;
};

struct SlotEntry {
    RecordSlot parent;
    std::uint64_t key = 0;
    std::uint32_t generation = 0;
    std::uint32_t child_count = 0;
    std::uint32_t use_count = 0;
    bool occupied = false;
    bool is_store = false;
};

using ChangeListener = SharedFn<void(const ChangeRecord&)>;

// Slots.
RecordSlot store_record_signal_slot(RecordSlotKey key);        // created on first use
std::optional<RecordSlot> store_find_slot(RecordSlotKey key);  // found and alive; never creates
bool store_record_slot_alive(RecordSlot slot);
// The key's slot exists, is alive and has children or uses.
bool store_record_slot_in_use(RecordSlotKey key);
// Appends the keys of `slot` and of each ancestor, nearest first.
void store_slot_ancestors(RecordSlot slot, std::vector<RecordSlotKey>& out);
void store_mark_store_slot(std::uint32_t index);
// A copy of the slot's entry, none for a handle that is not alive.
std::optional<SlotEntry> store_slot_entry(RecordSlot slot);
// Readers of a record hold a use of its slot while they show it.
void store_slot_use_begin(RecordSlot slot);
void store_slot_use_end(RecordSlot slot);

// The keep set: records (store slot, record key) that must stay in memory
// whatever the row cache's limit; the persistence layer never evicts them.
void store_pin_record(RecordSlotKey record);
void store_unpin_record(RecordSlotKey record);
bool store_record_pinned(RecordSlotKey record);

// Notification.
void store_notify_slots_changed(std::span<const std::uint64_t> path, std::string_view label);
void store_notify_path(std::span<const std::uint64_t> path, std::string_view label, ChangeKind kind);
// Wakes the subscribers of `key` and of each of its ancestors, nearest first.
void store_notify_slot_subscribers(RecordSlotKey key);
void store_dispatch_change(const ChangeRecord& record);
void store_push_pending_change(ChangeRecord record);
// The store mutations' emission: a record for the listeners and the capture
// list unless suppressed or nobody would see it, then the subscribers' wake-up.
void store_emit_change(RecordSlotKey slot_key, std::span<const std::uint64_t> path, std::string_view label,
                       ChangeKind kind, SharedValue value_a, SharedValue value_b);

// Subscribers: `trigger` is notified when the element with `key` or one of
// its descendants changes; one trigger per key, a later one replaces it.
void store_subscribe_slot(RecordSlotKey key, Trigger trigger);
void store_unsubscribe_slot(RecordSlotKey key);

// Listeners.
std::uint64_t store_next_listener_token();
void store_register_listener(std::uint64_t token, ChangeListener listener);
// Removes every entry with `token`; does nothing while the thread is ending.
void store_tls_unregister_container(std::uint64_t token);
// An undo history's end: unregisters its listener when `change_listener`
// holds a token (and clears it), then lowers the recorder count, staying at 0.
// Does nothing while the thread is ending.
void store_detach_undo_history(std::optional<std::uint64_t>& change_listener);
// An undo history's start: one more recorder, which turns tracking on.
void store_attach_undo_recorder();

// Thread state.
bool store_tls_has_listeners();
bool store_tls_tracking_active();
bool store_tls_suppressed();
std::optional<std::string_view> store_tls_origin();
// Each switch answers its previous value, for the caller to put back.
std::optional<std::string_view> store_tls_set_origin(std::optional<std::string_view> origin);
bool store_tls_set_recording(bool recording);
bool store_tls_set_suppressed(bool suppressed);
// Opens the capture list (empty); closing hands back what was captured.
void store_capture_open();
std::vector<ChangeRecord> store_capture_close();

}  // namespace vuro

template <>
struct std::hash<vuro::RecordSlotKey> {
    std::size_t operator()(const vuro::RecordSlotKey& k) const noexcept {
        const std::uint64_t parent = (std::uint64_t{k.parent.generation} << 32) | k.parent.index;
        std::uint64_t h = (parent ^ 0x9e3779b97f4a7c15ull) * 0xbf58476d1ce4e5b9ull;
        h ^= k.key + 0x94d049bb133111ebull + (h << 6) + (h >> 2);
        h ^= h >> 31;
        return static_cast<std::size_t>(h * 0x94d049bb133111ebull);
    }
};
