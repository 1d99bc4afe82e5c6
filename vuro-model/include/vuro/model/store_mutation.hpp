// How the contents of a record store change. `store_mutate` runs one step on
// the store's records under its exclusive lock (adding, removing or moving a
// record); `store_set_field` replaces one field of one record. Both then, in
// this fixed order: release the lock, raise the revision, and report through
// the calling thread's registry (change records to the listeners and the
// capture list, wake-ups to the subscribers). Listeners and subscribers
// therefore always see the store in its new state and new revision.
//
// While tracking is on (an undo history records on this thread) the change
// records carry copies of the values involved; otherwise both are absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/model/record_store.hpp"

namespace vuro {

// One record of a store: the store handle's fields, then the record's key
// and its registry slot as last resolved (it may be stale).
template <class M>
struct RecordRef {
    std::shared_ptr<StoreShared<M>> shared;
    RecordSlot store_slot;
    std::uint64_t store_id = 0;
    RecordKey key = 0;
    RecordSlot slot;
};

// One field of one record. `member` is the accessor for reading and writing;
// `tracker` is the field's registry key as last resolved.
template <class M, class T>
struct FieldRef {
    RecordRef<M> record;
    std::string_view name;  // static text
    T M::*member = nullptr;
    RecordSlotKey tracker;
    std::uint64_t field_id = 0;
};

// A reference to the record with `key`, its slot created on this thread when needed.
template <ModelRecord M>
RecordRef<M> store_record_ref(const RecordStore<M>& store, RecordKey key) {
    const RecordSlot slot = store_record_signal_slot({store.store_slot, key});
    return {store.shared, store.store_slot, store.store_id, key, slot};
}

// A reference to the field `name` (static text) reached through `member`.
template <ModelRecord M, class T>
FieldRef<M, T> store_field_ref(RecordRef<M> record, std::string_view name, T M::*member) {
    const std::uint64_t id = store_field_id(name);
    const RecordSlotKey tracker{record.slot, id};
    return {std::move(record), name, member, tracker, id};
}

// The index of the first record with `key`, walking the list (not the index).
template <ModelRecord M>
std::optional<std::uint64_t> store_position_scan(const StoreContents<M>& contents, RecordKey key) {
    for (std::uint64_t p = 0; p < contents.records.size(); ++p) {
        if (model_record_key(contents.records[p]) == key) return p;
    }
    return std::nullopt;
}

namespace detail {

inline SharedValue position_value(std::optional<std::uint64_t> position) {
    return position ? SharedValue::of(*position) : SharedValue();
}

template <ModelRecord M>
SharedValue indexed_copy(const StoreContents<M>& contents, RecordKey key) {
    auto position = store_lookup(contents, key);
    return position ? SharedValue::of(M(contents.records[*position])) : SharedValue();
}

}  // namespace detail

// Runs `step(StoreContents<M>&)` once under the exclusive lock, rebuilds a
// stale index, then reports the record-level and the collection-level change.
// A stop inside the step poisons the store and reports nothing.
template <ModelRecord M, class Step>
void store_mutate(const RecordStore<M>& store, std::string_view label, ChangeKind kind, RecordKey key, Step&& step) {
    const bool tracking = store_tls_tracking_active();
    SharedValue value_a;
    SharedValue value_b;
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        std::optional<std::uint64_t> before;
        SharedValue removed;
        if (tracking) {
            before = store_position_scan(*contents, key);
            if (kind == ChangeKind::Remove) removed = detail::indexed_copy(*contents, key);
        }
        std::forward<Step>(step)(*contents);
        if (contents->index_stale) store_rebuild_index(*contents);
        if (tracking) {
            const auto after = store_position_scan(*contents, key);
            switch (kind) {
                case ChangeKind::Insert:
                    value_a = detail::position_value(after);
                    value_b = detail::indexed_copy(*contents, key);
                    break;
                case ChangeKind::Remove:
                    value_a = std::move(removed);
                    value_b = detail::position_value(before);
                    break;
                case ChangeKind::Move:
                    value_a = detail::position_value(before);
                    value_b = detail::position_value(after);
                    break;
                case ChangeKind::Update: break;
            }
        }
    }
    store.shared->revision.fetch_add(1);
    const std::uint64_t record_path[] = {store.store_id, key};
    store_emit_change({store.store_slot, key}, record_path, label, kind, std::move(value_a), std::move(value_b));
    const std::uint64_t collection_path[] = {store.store_id, store_all_records_key};
    store_emit_change({store.store_slot, store_all_records_key}, collection_path, label, kind, {}, {});
}

// Replaces one field of the referenced record. An absent record changes and
// reports nothing; an equal value is written and reported like any other.
template <ModelRecord M, class T>
void store_set_field(const FieldRef<M, T>& field, T value) {
    const bool capture = store_tls_tracking_active() && !store_tls_suppressed();
    const RecordRef<M>& record = field.record;
    SharedValue value_a;
    SharedValue value_b;
    {
        auto contents = record.shared->lock.lock_or_panic(kStorePoisoned);
        auto position = store_lookup(*contents, record.key);
        if (!position) return;
        T& slot = contents->records[*position].*field.member;
        if (capture) value_a = SharedValue::of(T(slot));
        slot = std::move(value);
        if (capture) value_b = SharedValue::of(T(slot));
    }
    record.shared->revision.fetch_add(1);
    RecordSlotKey slot_key = field.tracker;
    if (!store_record_slot_alive(field.tracker.parent)) {
        const RecordSlot record_slot = store_record_slot_alive(record.slot)
                                           ? record.slot
                                           : store_record_signal_slot({record.store_slot, record.key});
        slot_key = {record_slot, field.field_id};
    }
    const std::uint64_t path[] = {record.store_id, record.key, field.field_id};
    store_emit_change(slot_key, path, field.name, ChangeKind::Update, std::move(value_a), std::move(value_b));
}

// Appends `record` under `key` (its own key): callers pass "create", Insert.
template <ModelRecord M>
void store_insert(const RecordStore<M>& store, std::string_view label, ChangeKind kind, RecordKey key, M record) {
    store_mutate(store, label, kind, key, [&](StoreContents<M>& contents) {
        contents.id_index.insert_or_assign(model_record_key(record), contents.records.size());
        contents.records.push_back(std::move(record));
    });
}

// Removes the record with `key`, if any: callers pass "delete", Remove.
template <ModelRecord M>
void store_remove(const RecordStore<M>& store, std::string_view label, ChangeKind kind, RecordKey key) {
    store_mutate(store, label, kind, key, [key](StoreContents<M>& contents) { store_remove_by_key(contents, key); });
}

}  // namespace vuro
