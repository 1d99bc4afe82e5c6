// The replay operations a store offers an undo history, type-erased so the
// history needs no record type: write a named field from a shared value,
// insert a shared copy of a record at a position, remove by key, and move a
// record to another index. Their arguments are what change records hold. The
// structural three run as ordinary mutations labelled "undo" and "move", so a
// replay is reported like a first-hand edit; the field write reports through
// `store_notify_path`. Also here: a copy of one record by reference.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "vuro/model/store_mutation.hpp"
#include "vuro/model/undo_history.hpp"

namespace vuro {

inline constexpr std::string_view kUndoLabel = "undo";
inline constexpr std::string_view kMoveLabel = "move";

// Writes the field `name` of the record with `key` when the record exists, the
// name is one of the record type's fields and `value` holds exactly its type.
template <ModelRecord M>
bool store_undo_set_field(const RecordStore<M>& store, RecordKey key, std::string_view name, const SharedValue& value) {
    store_record_signal_slot({store.store_slot, key});  // so the notification resolves down to the field
    std::optional<std::string_view> written;
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        auto position = store_lookup(*contents, key);
        if (!position) return false;
        written = model_write_field(contents->records[*position], name, value);
    }
    if (!written) return false;
    store.shared->revision.fetch_add(1);
    const std::uint64_t path[] = {store.store_id, key, store_field_id(*written)};
    store_notify_path(path, *written, ChangeKind::Update);
    return true;
}

// Inserts a copy of the record in `value` before `position` when that is
// inside the list, else appends it. Duplicate keys are not checked.
template <ModelRecord M>
bool store_undo_insert(const RecordStore<M>& store, RecordKey key, const SharedValue& value,
                       std::optional<std::uint64_t> position) {
    const M* held = value.get<M>();
    if (held == nullptr) return false;
    M copy = *held;
    store_mutate(store, kUndoLabel, ChangeKind::Insert, key, [&](StoreContents<M>& contents) {
        if (position && *position < contents.records.size()) {
            contents.index_stale = true;
            contents.records.insert(contents.records.begin() + static_cast<std::ptrdiff_t>(*position), std::move(copy));
            return;
        }
        contents.id_index.insert_or_assign(model_record_key(copy), contents.records.size());
        contents.records.push_back(std::move(copy));
    });
    return true;
}

// Always true: an absent key removes nothing but is still reported.
template <ModelRecord M>
bool store_undo_remove(const RecordStore<M>& store, RecordKey key) {
    store_mutate(store, kUndoLabel, ChangeKind::Remove, key,
                 [key](StoreContents<M>& contents) { store_remove_by_key(contents, key); });
    return true;
}

// Moves the record with `key` so that it ends at index `target`: moving the
// first of A, B, C to 2 gives B, C, A. False, and nothing reported, when no
// record has the key, the target is its index, or either index is out of range.
template <ModelRecord M>
bool store_move(const RecordStore<M>& store, RecordKey key, std::uint64_t target) {
    std::optional<std::uint64_t> current;
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        current = store_position_scan(*contents, key);
    }
    if (!current) return false;
    RecordKey moved_key;
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        const std::uint64_t len = contents->records.size();
        if (target == *current || *current >= len || target >= len) return false;
        moved_key = model_record_key(contents->records[*current]);
    }
    const std::uint64_t from = *current;
    // The store may have changed since the reads: the step checks again and
    // then moves nothing, still completing as a mutation.
    store_mutate(store, kMoveLabel, ChangeKind::Move, moved_key, [from, target](StoreContents<M>& contents) {
        const std::uint64_t len = contents.records.size();
        if (from >= len || target >= len) {
            if (contents.index_stale) store_rebuild_index(contents);
            return;
        }
        auto first = contents.records.begin();
        const auto f = static_cast<std::ptrdiff_t>(from);
        const auto t = static_cast<std::ptrdiff_t>(target);
        if (from < target) {
            std::rotate(first + f, first + f + 1, first + t + 1);
        } else {
            std::rotate(first + t, first + f, first + f + 1);
        }
        store_rebuild_index(contents);
    });
    return true;
}

// A copy of the referenced record, or none when the store no longer holds it.
template <ModelRecord M>
std::optional<M> store_get(const RecordRef<M>& record) {
    auto contents = record.shared->lock.lock_or_panic(kStorePoisoned);
    auto position = store_lookup(*contents, record.key);
    if (!position) return std::nullopt;
    return contents->records[*position];
}

// Registers the store's four replay operations with `history` under the
// store id, replacing an earlier registration of that id.
template <ModelRecord M>
void store_register_undo(UndoHistory& history, const RecordStore<M>& store) {
    UndoHandlers handlers{
        [store](RecordKey key, std::string_view name, const SharedValue& value) {
            return store_undo_set_field(store, key, name, value);
        },
        [store](RecordKey key, const SharedValue& value, std::optional<std::uint64_t> position) {
            return store_undo_insert(store, key, value, position);
        },
        [store](RecordKey key) { return store_undo_remove(store, key); },
        [store](RecordKey key, std::uint64_t target) { return store_move(store, key, target); },
    };
    std::optional<UndoHandlers> replaced;
    {
        auto map = history.handlers.borrow_mut();
        auto [entry, inserted] = map->try_emplace(store.store_id, handlers);
        if (!inserted) replaced = std::exchange(entry->second, std::move(handlers));
    }
}

}  // namespace vuro
